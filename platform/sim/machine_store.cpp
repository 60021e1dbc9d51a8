#include "machine_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::sim {

namespace {

std::string describeErrno(const std::filesystem::path& path, const char* what)
{
    return "machine file " + path.string() + " " + what + ": " + std::strerror(errno);
}

// An exclusive lock on the machine's lock file for as long as it lives.
class LockFile {
public:
    explicit LockFile(const std::filesystem::path& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw MachineError(describeErrno(path, "cannot be opened"));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const std::string message = describeErrno(path, "cannot be locked");
                ::close(fd_);
                throw MachineError(message);
            }
        }
    }
    ~LockFile() { ::close(fd_); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    int fd_ = -1;
};

void writeWhole(int fd, const std::string& text, const std::filesystem::path& path)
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

}  // namespace

MachineStore::MachineStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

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
    LockFile lock(directory / "machine.lock");
    store.write(state);
}

std::shared_ptr<const MachineState> MachineStore::read() const { return load(false); }

std::shared_ptr<const MachineState> MachineStore::load(bool fresh) const
{
    const std::filesystem::path path = stateFile();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw MachineError(describeErrno(path, "cannot be opened"));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string message = describeErrno(path, "cannot be examined");
        ::close(fd);
        throw MachineError(message);
    }
    const std::int64_t mtime = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    {
        std::lock_guard lock(cacheMutex_);
        if (!fresh && cached_ && cachedDevice_ == info.st_dev && cachedInode_ == info.st_ino &&
            cachedMtime_ == mtime && cachedSize_ == info.st_size) {
            ::close(fd);
            return cached_;
        }
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const std::string message = describeErrno(path, "cannot be read");
            ::close(fd);
            throw MachineError(message);
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    auto state = std::make_shared<MachineState>();
    try {
        nlohmann::json::parse(text).get_to(*state);
    } catch (const std::exception& e) {
        throw MachineError("machine file " + path.string() + " is damaged: " + e.what());
    }
    std::lock_guard lock(cacheMutex_);
    cached_ = state;
    cachedDevice_ = info.st_dev;
    cachedInode_ = info.st_ino;
    cachedMtime_ = mtime;
    cachedSize_ = info.st_size;
    return state;
}

void MachineStore::update(const std::function<void(MachineState&)>& change)
{
    LockFile lock(directory_ / "machine.lock");
    MachineState state = *load(true);
    change(state);
    write(state);
}

void MachineStore::write(const MachineState& state) const
{
    const std::filesystem::path path = stateFile();
    const std::filesystem::path temporary = directory_ / ("machine.json.tmp" + std::to_string(::getpid()));
    // Text that is not UTF-8 cannot be kept as JSON text; it is written with replacement
    // characters rather than failing the whole write.
    const std::string text = machineText(state) + "\n";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw MachineError(describeErrno(temporary, "cannot be created"));
    try {
        writeWhole(fd, text, temporary);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string message = describeErrno(path, "cannot be replaced");
        ::unlink(temporary.c_str());
        throw MachineError(message);
    }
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
    std::lock_guard lock(cacheMutex_);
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
    std::ifstream in(logFile());
    std::string line;
    while (std::getline(in, line)) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_discarded())
            entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace platform::sim
