#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace emulatortest {

// The peer namespace of the network lab that scripts/test sets up; nothing outside it.
struct PeerLab {
    std::string peerNamespace;
    std::string peerAdapter;
    std::string adapter;  // this process's side
    std::string peerWan;  // the peer's port to the emulated Internet
};

inline std::optional<PeerLab> peerLab()
{
    const char* peer = std::getenv("VEXO_TEST_PEER_NETNS");
    if (peer == nullptr || *peer == '\0')
        return std::nullopt;
    const char* peerAdapter = std::getenv("VEXO_TEST_PEER_ADAPTER");
    const char* adapter = std::getenv("VEXO_TEST_ADAPTER");
    const char* peerWan = std::getenv("VEXO_TEST_PEER_WAN");
    return PeerLab{peer, peerAdapter != nullptr ? peerAdapter : "vxp", adapter != nullptr ? adapter : "vxh",
                   peerWan != nullptr ? peerWan : "vxw"};
}

#define REQUIRE_PEER_LAB(lab)                                                                       \
    const auto lab##Found = emulatortest::peerLab();                                                \
    if (!lab##Found)                                                                                \
        GTEST_SKIP() << "needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)"; \
    [[maybe_unused]] const emulatortest::PeerLab& lab = *lab##Found

// A scratch directory removed at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trx510-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    std::filesystem::path write(const std::string& name, const std::string& content) const
    {
        std::ofstream(path_ / name, std::ios::binary) << content;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The argument vector of execvp, pointing into argv.
inline std::vector<char*> execArguments(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

// A program run to its end, with what it wrote.
struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs argv to its end in this process's namespace (or another one with `ip netns exec`). A
// program still running after the bound is killed, and its error output says so.
inline Finished runToEnd(const std::vector<std::string>& argv, std::chrono::seconds bound = std::chrono::seconds(120))
{
    const ScratchDir scratch;
    const auto outPath = scratch / "out";
    const auto errPath = scratch / "err";
    // Everything the child needs is made before the fork: other threads of a test may hold the
    // allocator's lock at that moment.
    const std::vector<char*> args = execArguments(argv);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    Finished finished;
    int status = 0;
    bool killed = false;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!killed && WIFEXITED(status))
        finished.exitCode = WEXITSTATUS(status);
    finished.out = readFile(outPath);
    finished.err = readFile(errPath);
    if (killed)
        finished.err += "\n[still running after " + std::to_string(bound.count()) + " s: killed]\n";
    return finished;
}

// trx510-emu running in the peer namespace for the life of this object; the destructor ends it
// (SIGTERM, then SIGKILL), so a failing test leaves no emulator behind.
class EmulatorProcess {
public:
    EmulatorProcess(const PeerLab& lab, std::vector<std::string> options) : lab_(lab)
    {
        logPath_ = scratch_ / "emulator.log";
        // The router runs on the live network of its namespace, never on a simulated PC that the
        // test may have chosen for itself.
        std::vector<std::string> argv = {"env", "-u", "OSTSETUP_MACHINE", "ip", "netns", "exec", lab.peerNamespace,
                                         TRX510_EMU_PATH, "--adapter", lab.peerAdapter};
        argv.insert(argv.end(), options.begin(), options.end());
        const std::vector<char*> args = execArguments(argv);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, STDERR_FILENO);
            ::dup2(log, STDOUT_FILENO);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }

    ~EmulatorProcess() { stop(); }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // Waits until the emulator listens; false (with its log in the failure) when it ends first.
    [[nodiscard]] bool ready()
    {
        return waitForLog("listening on", std::chrono::seconds(10));
    }

    [[nodiscard]] bool waitForLog(const std::string& text, std::chrono::milliseconds bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(text) != std::string::npos)
                return true;
            if (exited())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "emulator log without \"" << text << "\":\n" << log();
        return false;
    }

    std::string log() const { return readFile(logPath_); }

    void signal(int number) const
    {
        if (pid_ > 0)
            ::kill(pid_, number);
    }

    // Ends it with the signal and returns its exit code (-1 when it had to be killed).
    int stop(int signal = SIGTERM)
    {
        if (pid_ <= 0)
            return exitCode_;
        ::kill(pid_, signal);
        for (int k = 0; k < 500 && !exited(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!exited()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return exitCode_;
    }

private:
    bool exited()
    {
        if (pid_ <= 0)
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
    }

    PeerLab lab_;
    ScratchDir scratch_;
    std::filesystem::path logPath_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

}  // namespace emulatortest
