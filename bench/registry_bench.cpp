// 1000 registry writes on a simulated PC beside the floor that any write of the machine file
// pays: take the lock, write the same number of bytes beside the file, rename it over. Both run in
// this process on the same disk, alternately, and the ratio of their times is printed.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/machine_builder.h"
#include "sim/machine_store.h"
#include "sim/machine_system.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 1000;
constexpr int kRounds = 5;
const std::string kKey = "SOFTWARE\\Bench\\Values";

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary directory");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::uintmax_t fileSize(const fs::path& path) { return fs::file_size(path); }

// New values under one key, each written by itself as a program would.
double registryWrites(const nlohmann::json& profile, std::vector<std::uintmax_t>& sizes)
{
    TempFolder folder;
    const fs::path machine = folder.path() / "pc";
    platform::sim::MachineStore::create(machine, platform::sim::buildMachine(profile));
    platform::sim::MachineSystem system(machine);
    auto& registry = system.registry();
    if (registry.createKey(platform::RegistryRoot::LocalMachine, kKey) != platform::kErrorSuccess)
        throw std::runtime_error("the key cannot be made");
    sizes.clear();
    const auto first = fileSize(system.store().stateFile());
    const auto start = Clock::now();
    for (int k = 0; k < kWrites; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Value%04d", k);
        if (registry.writeValue(platform::RegistryRoot::LocalMachine, kKey,
                                platform::RegistryValue::text(name, "192.0.2." + std::to_string(k % 250))) !=
            platform::kErrorSuccess)
            throw std::runtime_error("a registry write failed");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The sizes the floor writes: the file grows by the same amount with every value.
    const auto last = fileSize(system.store().stateFile());
    for (int k = 0; k < kWrites; ++k)
        sizes.push_back(first + (last - first) * static_cast<std::uintmax_t>(k + 1) / kWrites);
    return seconds;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            throw std::runtime_error("write failed");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The same number of writes of the same sizes, with nothing but the lock, the write and the rename.
double floorWrites(const std::vector<std::uintmax_t>& sizes)
{
    TempFolder folder;
    const fs::path file = folder.path() / "machine.json";
    const fs::path temporary = folder.path() / "machine.json.tmp";
    const fs::path lockPath = folder.path() / "machine.lock";
    const std::string text(sizes.empty() ? 0 : sizes.back(), 'x');
    const auto start = Clock::now();
    for (const auto size : sizes) {
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            throw std::runtime_error("no lock");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("no temporary file");
        writeAll(fd, text.data(), static_cast<std::size_t>(size));
        ::close(fd);
        if (::rename(temporary.c_str(), file.c_str()) != 0)
            throw std::runtime_error("rename failed");
        ::close(lock);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: registry_bench\n"
                    "Times %d new registry values under one key of a simulated PC against the floor of as many\n"
                    "locked writes and renames of the same sizes, %d rounds, and prints the ratio.\n",
                    kWrites, kRounds);
        return 0;
    }
    try {
        const nlohmann::json profile = nlohmann::json::parse(std::ifstream(OSTSETUP_PROFILES_DIR "/xp.json"));
        std::vector<double> ratios;
        std::vector<std::uintmax_t> sizes;
        for (int round = 0; round < kRounds; ++round) {
            const double writes = registryWrites(profile, sizes);
            const double floor = floorWrites(sizes);
            ratios.push_back(writes / floor);
            std::printf("round %d: %d registry writes %.1f ms, floor %.1f ms, ratio %.2f\n", round + 1, kWrites,
                        writes * 1000, floor * 1000, writes / floor);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("machine file %ju to %ju bytes\n", sizes.front(), sizes.back());
        std::printf("registry writes / floor (median of %d rounds): %.2f\n", kRounds, ratios[ratios.size() / 2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
