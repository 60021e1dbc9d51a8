// Cold start and memory of the wizard beside the smallest Qt dialog (a label and two buttons)
// built with the same Qt, in one run: each program is started off screen, in turns, and timed
// from its exec to its first painted, idle window (a preloaded probe reports that moment and ends
// the process there); its peak resident memory comes from the kernel. The wizard runs on a
// simulated XP PC whose firewall runs; it asks for the firewall exceptions once its window has
// painted, so their processes are not part of this figure.
// Prints the medians and the two ratios.
//
//   startup_bench [--rounds N] [--program PATH-OF-OSTSETUP]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/machine_builder.h"
#include "sim/machine_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kStartUpGoal = 1.5;
constexpr double kMemoryGoal = 1.3;

struct Sample {
    double milliseconds = 0;
    double megabytes = 0;
};

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// One start of a program to its first idle frame; nothing when it ended or hung without one.
std::optional<Sample> startOnce(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    // The write end is passed on as descriptor 3, the only one left open across exec.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> environment(extraEnvironment);
    environment.push_back("FIRST_FRAME_FD=3");
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<std::string> arguments(command);
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (auto& s : strings)
            result.push_back(s.data());
        result.push_back(nullptr);
        return result;
    };
    auto argv = pointers(arguments);
    auto envp = pointers(environment);

    const std::int64_t started = monotonicNanoseconds();
    pid_t child = 0;
    const int error = ::posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error(arguments[0] + " cannot be started: " + std::strerror(error));
    }

    std::int64_t ready = 0;
    std::thread reader([&] {
        ssize_t n;
        while ((n = ::read(pipeFds[0], &ready, sizeof ready)) < 0 && errno == EINTR) {
        }
        if (n != sizeof ready)
            ready = 0;
    });
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reader.join();
    ::close(pipeFds[0]);
    if (ready == 0)
        return std::nullopt;
    return Sample{static_cast<double>(ready - started) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 11;
    std::string wizard = OSTSETUP_PROGRAM;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--rounds" && k + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++k]));
        } else if (argument == "--program" && k + 1 < argc) {
            wizard = argv[++k];
        } else {
            std::fprintf(stderr, "usage: startup_bench [--rounds N] [--program PATH-OF-OSTSETUP]\n");
            return 2;
        }
    }

    std::string pattern = (fs::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "startup_bench: no temporary directory\n");
        return 1;
    }
    const fs::path scratch = pattern;
    const fs::path machine = scratch / "pc";
    int result = 0;
    try {
        std::ifstream profile(fs::path(OSTSETUP_PROFILES_DIR) / "xp.json");
        platform::sim::MachineStore::create(machine, platform::sim::buildMachine(nlohmann::json::parse(profile)));

        const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=" FIRST_FRAME_PROBE};
        const std::vector<std::string> reference{REFERENCE_PROGRAM};
        const std::vector<std::string> setup{wizard, "--machine", machine.string()};
        std::vector<double> referenceTimes, referenceMemory, setupTimes, setupMemory;
        // The first of each warms the file cache and is not counted.
        for (int round = 0; round <= rounds; ++round) {
            const auto a = startOnce(reference, environment);
            const auto b = startOnce(setup, environment);
            if (!a || !b) {
                std::fprintf(stderr, "startup_bench: %s showed no idle window (another copy running?)\n",
                             !a ? "the reference dialog" : wizard.c_str());
                result = 1;
                break;
            }
            if (round == 0)
                continue;
            referenceTimes.push_back(a->milliseconds);
            referenceMemory.push_back(a->megabytes);
            setupTimes.push_back(b->milliseconds);
            setupMemory.push_back(b->megabytes);
        }
        if (result == 0) {
            const double rt = median(referenceTimes), rm = median(referenceMemory);
            const double st = median(setupTimes), sm = median(setupMemory);
            std::printf("%-28s %14s %16s\n", "program (median of rounds)", "start-up (ms)", "peak RSS (MB)");
            std::printf("%-28s %14.1f %16.1f\n", "smallest Qt dialog", rt, rm);
            std::printf("%-28s %14.1f %16.1f\n", "ostsetup", st, sm);
            std::printf("start-up ratio     %.2f (goal <= %.1f)\n", st / rt, kStartUpGoal);
            std::printf("peak memory ratio  %.2f (goal <= %.1f)\n", sm / rm, kMemoryGoal);
            std::printf("rounds             %d\n", rounds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        result = 1;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return result;
}
