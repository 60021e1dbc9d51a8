// 1000 registry writes on a simulated PC beside the floor that any write of the machine file
// pays: take the lock, write the same number of bytes beside the file, rename it over. Both run in
// this process on the same disk, one after the other for every value, and the ratio of their
// times is printed.

#include <fcntl.h>
#include <sys/file.h>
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

// What every write of a machine file of that size pays: the lock, the write beside it, the rename.
class FloorWriter {
public:
    explicit FloorWriter(const fs::path& folder)
        : file_(folder / "machine.json"), temporary_(folder / "machine.json.tmp"), lock_(folder / "machine.lock")
    {
    }

    void write(const std::string& text, std::size_t size) const
    {
        const int lock = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            throw std::runtime_error("no lock");
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("no temporary file");
        writeAll(fd, text.data(), size);
        ::close(fd);
        if (::rename(temporary_.c_str(), file_.c_str()) != 0)
            throw std::runtime_error("rename failed");
        ::close(lock);
    }

private:
    fs::path file_, temporary_, lock_;
};

struct Round {
    double writes = 0;  // seconds
    double floor = 0;
    std::uintmax_t firstSize = 0, lastSize = 0;
    double load = 0;  // seconds for another program to read the final machine
};

// New values under one key, each written by itself as a program would, every one followed by a
// floor write of the size the machine file then has, so that both meet the same disk.
Round measureRound(const nlohmann::json& profile)
{
    TempFolder folder;
    const fs::path machine = folder.path() / "pc";
    const fs::path floorFolder = folder.path() / "floor";
    fs::create_directories(floorFolder);
    platform::sim::MachineStore::create(machine, platform::sim::buildMachine(profile));
    platform::sim::MachineSystem system(machine);
    auto& registry = system.registry();
    if (registry.createKey(platform::RegistryRoot::LocalMachine, kKey) != platform::kErrorSuccess)
        throw std::runtime_error("the key cannot be made");
    const FloorWriter floor(floorFolder);
    std::string filler;
    Round result;
    result.firstSize = fs::file_size(system.store().stateFile());
    for (int k = 0; k < kWrites; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Value%04d", k);
        const auto value = platform::RegistryValue::text(name, "192.0.2." + std::to_string(k % 250));
        const auto start = Clock::now();
        if (registry.writeValue(platform::RegistryRoot::LocalMachine, kKey, value) != platform::kErrorSuccess)
            throw std::runtime_error("a registry write failed");
        const auto written = Clock::now();
        const auto size = static_cast<std::size_t>(fs::file_size(system.store().stateFile()));
        filler.resize(std::max(filler.size(), size), 'x');
        const auto floorStart = Clock::now();
        floor.write(filler, size);
        const auto floorEnd = Clock::now();
        result.writes += std::chrono::duration<double>(written - start).count();
        result.floor += std::chrono::duration<double>(floorEnd - floorStart).count();
        result.lastSize = size;
    }
    const auto loadStart = Clock::now();
    platform::sim::MachineStore(machine).read();
    result.load = std::chrono::duration<double>(Clock::now() - loadStart).count();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: registry_bench\n"
                    "Times %d new registry values under one key of a simulated PC against the floor of as many\n"
                    "locked writes and renames of the same sizes, in %d rounds, and prints the ratio.\n",
                    kWrites, kRounds);
        return 0;
    }
    try {
        const nlohmann::json profile = nlohmann::json::parse(std::ifstream(OSTSETUP_PROFILES_DIR "/xp.json"));
        std::vector<double> ratios;
        Round last;
        for (int k = 0; k < kRounds; ++k) {
            last = measureRound(profile);
            ratios.push_back(last.writes / last.floor);
            std::printf("round %d: %d registry writes %.1f ms, floor %.1f ms, ratio %.2f\n", k + 1, kWrites,
                        last.writes * 1000, last.floor * 1000, ratios.back());
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("machine file %ju to %ju bytes; read whole with %d values under one key in %.1f ms\n",
                    last.firstSize, last.lastSize, kWrites, last.load * 1000);
        std::printf("registry writes / floor (median of %d rounds): %.2f\n", kRounds, ratios[ratios.size() / 2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
