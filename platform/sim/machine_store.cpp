/*
 * Keeps one machine's state as a JSON file shared between processes, with a per-process cache of
 * the parsed state. Writers take an exclusive flock on the lock file through Lock, raise the write
 * generation stored at its start, write the new text to a temporary file and rename it over the
 * state file. Readers take no lock: read samples the generation, opens and stats the state file,
 * and reuses the cached state when device, inode, generation, time stamp and size all match the
 * kept Version. update, forChange and write together form the locked change path. tryRead and
 * tryUpdate turn failures into one report on standard error, and appendLog and log keep a separate
 * log with one JSON entry per line.
 */
#include "machine_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace platform::sim {

namespace {

// Uses errno as it is at the moment of the call, so a caller that also closes a descriptor must
// build the message before the close.
std::string describeErrno(const std::filesystem::path& path, const char* what)
{
    return "machine file " + path.string() + " " + what + ": " + std::strerror(errno);
}

// Loops because write may take only part of the text; a call interrupted by a signal is retried,
// and any other failure throws.
void writeWhole(int fd, std::string_view text, const std::filesystem::path& path)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw MachineError(describeErrno(path, "cannot be written"));
        }
        done += static_cast<std::size_t>(n);
    }
}

// Nanoseconds since the epoch; for example, 2 seconds and 5 nanoseconds give 2000000005.
std::int64_t modificationTime(const struct stat& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Enough for any 64-bit unsigned value, since the largest one has 20 decimal digits.
constexpr std::size_t kGenerationDigits = 20;

// Takes the leading decimal digits and stops at the first other byte. An empty file gives 0, and
// so does a negative length from a failed pread, because the loop never runs.
std::uint64_t parseGeneration(const char* text, ssize_t length)
{
    std::uint64_t generation = 0;
    for (ssize_t k = 0; k < length && text[k] >= '0' && text[k] <= '9'; ++k)
        generation = generation * 10 + static_cast<std::uint64_t>(text[k] - '0');
    return generation;
}

// The write generation as a reader without the lock sees it; 0 before the first write.
std::uint64_t currentGeneration(const std::filesystem::path& lockPath)
{
    // A missing lock file means nothing has been written yet, so it gives 0 rather than an error.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[kGenerationDigits];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    ::close(fd);
    return parseGeneration(text, n);
}

}  // namespace

// An exclusive lock on the machine's lock file for as long as it lives; the file holds the write
// generation.
class MachineStore::Lock {
public:
    // Blocks until no other process holds the lock; the file is created on first use and holds no
    // generation until the first write.
    explicit Lock(const std::filesystem::path& path) : path_(path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw MachineError(describeErrno(path, "cannot be opened"));
        // Retried when a signal interrupts the wait. The message is built before close so that
        // close cannot change errno.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const std::string message = describeErrno(path, "cannot be locked");
                ::close(fd_);
                throw MachineError(message);
            }
        }
    }
    ~Lock() { ::close(fd_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // Read through the locked descriptor; create and update both take the lock before writing, so
    // the value stays fixed while this Lock lives.
    std::uint64_t generation() const
    {
        char text[kGenerationDigits];
        return parseGeneration(text, ::pread(fd_, text, sizeof text, 0));
    }

    // Fixed width, so that a reader never meets a shorter number with the tail of a longer one.
    void setGeneration(std::uint64_t generation) const
    {
        char text[kGenerationDigits + 1];
        // For example, 42 is written as eighteen zeros followed by 42. The buffer's extra byte
        // holds the NUL from snprintf, which is not written to the file.
        std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(generation));
        if (::pwrite(fd_, text, kGenerationDigits, 0) != static_cast<ssize_t>(kGenerationDigits))
            throw MachineError(describeErrno(path_, "cannot be written"));
    }

private:
    // Used only in error messages.
    std::filesystem::path path_;
    int fd_ = -1;
};

MachineStore::MachineStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

// Folders named in the state are made below the directory before the first write. That write still
// takes the lock and raises the generation, so writing over an existing machine is a change that
// other processes notice.
void MachineStore::create(const std::filesystem::path& directory, const MachineState& state)
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec)
        throw MachineError("machine directory " + directory.string() + " cannot be created: " + ec.message());
    for (const auto& folder : {state.os.windowsDirectory, state.os.systemDirectory}) {
        std::filesystem::create_directories(directory / folder, ec);
        if (ec)
            throw MachineError("machine folder " + (directory / folder).string() + " cannot be created: " + ec.message());
    }
    MachineStore store(directory);
    Lock lock(store.lockFile());
    store.write(std::make_shared<MachineState>(state), lock, lock.generation() + 1);
}

std::shared_ptr<const MachineState> MachineStore::read() const
{
    const std::filesystem::path path = stateFile();
    // Taken before the file is opened: a write between the two makes the next read look again.
    const std::uint64_t generation = currentGeneration(lockFile());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw MachineError(describeErrno(path, "cannot be opened"));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string message = describeErrno(path, "cannot be examined");
        ::close(fd);
        throw MachineError(message);
    }
    // The generation read before the open goes into the key, so a cached state is reused only when
    // both the file and the counter match what was seen when it was kept.
    const Version version{info.st_dev, info.st_ino, generation, modificationTime(info), info.st_size};
    {
        // The mutex is held only for the lookup and the store, so parsing runs without it. Two
        // threads that miss at the same time each parse, and the later store is kept.
        std::lock_guard lock(cacheMutex_);
        if (cached_ && cachedVersion_ == version) {
            ::close(fd);
            return cached_;
        }
    }
    std::shared_ptr<MachineState> state;
    try {
        state = parse(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    std::lock_guard lock(cacheMutex_);
    cached_ = state;
    cachedVersion_ = version;
    return state;
}

// Reads to the end of the file, retrying interrupted reads, then parses. Any JSON or conversion
// error becomes a MachineError that names the file.
std::shared_ptr<MachineState> MachineStore::parse(int fd, const std::filesystem::path& path) const
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw MachineError(describeErrno(path, "cannot be read"));
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    auto state = std::make_shared<MachineState>();
    try {
        nlohmann::json::parse(text).get_to(*state);
    } catch (const std::exception& e) {
        throw MachineError("machine file " + path.string() + " is damaged: " + e.what());
    }
    return state;
}

// Runs with the lock held and with the generation read under it. The file is stat'ed by path; when
// that fails, the open below reports the error.
std::shared_ptr<MachineState> MachineStore::forChange(std::uint64_t generation)
{
    const std::filesystem::path path = stateFile();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        const Version version{info.st_dev, info.st_ino, generation, modificationTime(info), info.st_size};
        std::lock_guard lock(cacheMutex_);
        if (cached_ && cachedVersion_ == version) {
            // Nobody else holds the kept state: it is changed where it is, and dropped should the
            // change fail, so that the next read takes the file again.
            if (cached_.use_count() == 1)
                return std::exchange(cached_, nullptr);
            // Other holders may still be using the kept state through read, so the change goes to
            // a copy and they keep what they saw.
            return std::make_shared<MachineState>(*cached_);
        }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw MachineError(describeErrno(path, "cannot be opened"));
    std::shared_ptr<MachineState> state;
    try {
        state = parse(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return state;
}

void MachineStore::update(const std::function<void(MachineState&)>& change)
{
    // The lock is held through the read, the change and the write, so updates from any processes
    // run one at a time and each one starts from the previous result.
    Lock lock(lockFile());
    const std::uint64_t generation = lock.generation();
    const auto state = forChange(generation);
    change(*state);
    // Not reached when change throws; the lock is then released, and the file and the generation
    // stay as they were.
    write(state, lock, generation + 1);
}

void MachineStore::write(const std::shared_ptr<MachineState>& state, Lock& lock, std::uint64_t generation) const
{
    const std::filesystem::path path = stateFile();
    // Named with the process id, for example machine.json.tmp4242, in the same directory as the
    // state file, so the rename stays within one directory.
    const std::filesystem::path temporary = directory_ / ("machine.json.tmp" + std::to_string(::getpid()));
    // Text that is not UTF-8 cannot be kept as JSON text; it is written with replacement
    // characters rather than failing the whole write.
    thread_local MachineTextWriter writer;
    const std::string_view text = writer.text(*state);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw MachineError(describeErrno(temporary, "cannot be created"));
    struct stat info {};
    try {
        writeWhole(fd, text, temporary);
        // Stats the open temporary file. rename keeps its inode, size and time, so this Version is
        // what a later stat of machine.json will see.
        if (::fstat(fd, &info) != 0)
            throw MachineError(describeErrno(temporary, "cannot be examined"));
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    // rename replaces the old file in one step, so a reader that opens the path gets either the
    // whole old file or the whole new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string message = describeErrno(path, "cannot be replaced");
        ::unlink(temporary.c_str());
        throw MachineError(message);
    }
    // Raised only after the rename. A reader that sampled the old generation and then opened the
    // new file keys its cache with the old number, which stops matching on its next read.
    lock.setGeneration(generation);
    std::lock_guard guard(cacheMutex_);
    cached_ = state;
    // The written state becomes the kept one, so the next read in this process needs no parse.
    cachedVersion_ = {info.st_dev, info.st_ino, generation, modificationTime(info), info.st_size};
}

std::shared_ptr<const MachineState> MachineStore::tryRead() const
{
    try {
        return read();
    } catch (const MachineError& error) {
        report(error);
        return nullptr;
    }
}

bool MachineStore::tryUpdate(const std::function<void(MachineState&)>& change)
{
    try {
        update(change);
        return true;
    } catch (const MachineError& error) {
        report(error);
        return false;
    } catch (const std::exception& error) {
        report(MachineError("machine " + directory_.string() + " was not changed: " + error.what()));
        return false;
    }
}

void MachineStore::report(const MachineError& error) const
{
    // Shares the cache mutex, which also guards lastReported_.
    std::lock_guard lock(cacheMutex_);
    // Only a message that differs from the last one is printed, so a damaged file read again and
    // again is reported once. The same message is printed again after a different one.
    if (lastReported_ == error.what())
        return;
    lastReported_ = error.what();
    std::fprintf(stderr, "%s\n", error.what());
}

void MachineStore::appendLog(const nlohmann::json& entry)
{
    const std::filesystem::path path = logFile();
    // One write of a whole line to a file opened for appending never interleaves with another.
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // O_APPEND puts each write at the end of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw MachineError(describeErrno(path, "cannot be opened"));
    try {
        writeWhole(fd, line, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

std::vector<nlohmann::json> MachineStore::log() const
{
    std::vector<nlohmann::json> entries;
    // A missing log opens as a failed stream, so the result is an empty list.
    std::ifstream in(logFile());
    std::string line;
    while (std::getline(in, line)) {
        // Parses without exceptions; a bad line comes back as a discarded value.
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_discarded())
            entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace platform::sim
