#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "command_line.h"
#include "machine_facilities.h"
#include "platform/code_page.h"

namespace platform::sim {

namespace {

bool isStandInName(const std::string& name)
{
    return name == "netsh" || name == "net" || name == "ping" || name == "command";
}

std::filesystem::path ownDirectory()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool executable(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

const char* windowName(WindowState window) { return window == WindowState::Hidden ? "hidden" : "shown"; }

}  // namespace

std::filesystem::path locateStandIn(const std::string& name)
{
    if (!isStandInName(name))
        return {};
    std::vector<std::filesystem::path> folders;
    // A configured folder is the only place looked at, so that a machine can be made to lack them.
    if (const char* configured = std::getenv("OSTSETUP_STANDINS"); configured != nullptr && *configured != '\0') {
        folders.emplace_back(configured);
    } else {
        if (const auto own = ownDirectory(); !own.empty()) {
            folders.push_back(own);
            folders.push_back(own / "standins");
        }
#ifdef OSTSETUP_BUILD_STANDINS_DIR
        // Programs run from the build tree find the stand-ins built with them.
        folders.emplace_back(OSTSETUP_BUILD_STANDINS_DIR);
#endif
    }
    for (const auto& folder : folders)
        if (executable(folder / name))
            return folder / name;
    return {};
}

bool MachineShell::run(const std::string& given, const std::string& workingDirectory, WindowState window)
{
    const std::string commandLine = asText(given);
    const auto arguments = splitCommandLine(commandLine);
    const auto standIn = arguments.empty() ? std::filesystem::path() : locateStandIn(programBaseName(arguments[0]));
    try {
        store_.appendLog({{"kind", "run"}, {"command", commandLine}, {"directory", workingDirectory},
                          {"window", windowName(window)}, {"standIn", !standIn.empty()}});
    } catch (const MachineError& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    if (arguments.empty())
        return false;
    if (standIn.empty())
        return true;  // the machine has no such program to run: recording it is all it does
    return start(standIn, {arguments.begin() + 1, arguments.end()}, workingDirectory);
}

bool MachineShell::open(const std::string& verb, const std::string& givenFile, const std::string& givenParameters,
                        const std::string& workingDirectory, WindowState window)
{
    const std::string file = asText(givenFile);
    const std::string parameters = asText(givenParameters);
    const auto standIn = locateStandIn(programBaseName(file));
    try {
        store_.appendLog({{"kind", "open"}, {"verb", verb}, {"file", file}, {"parameters", parameters},
                          {"directory", workingDirectory}, {"window", windowName(window)},
                          {"standIn", !standIn.empty()}});
    } catch (const MachineError& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    if (standIn.empty())
        return true;
    return start(standIn, splitCommandLine(parameters), workingDirectory);
}

std::string MachineShell::asText(const std::string& given) const
{
    // A program may hand over 8-bit text in the machine's code page, as the host would take it.
    if (isValidUtf8(given))
        return given;
    const auto state = store_.tryRead();
    return fromCodePage(given, state ? state->os.ansiCodePage : kDefaultAnsiCodePage);
}

void MachineShell::pressKey(std::uint16_t virtualKey, std::uint16_t scanCode)
{
    try {
        store_.appendLog({{"kind", "key"}, {"virtualKey", virtualKey}, {"scanCode", scanCode}});
    } catch (const MachineError& e) {
        std::cerr << e.what() << '\n';
    }
}

bool MachineShell::start(const std::string& standIn, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory)
{
    std::vector<std::string> argv{standIn};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // Everything the child needs is made before fork: a child of a threaded process may not allocate.
    std::vector<std::string> environment{"OSTSETUP_MACHINE=" + store_.directory().string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "OSTSETUP_MACHINE=", 17) != 0)
            environment.emplace_back(*variable);
    std::vector<char*> environmentPointers;
    for (auto& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    const std::string console = (store_.directory() / "console.log").string();

    // The grandchild tells through this pipe why it could not start; a successful exec closes it.
    std::array<int, 2> report{};
    if (::pipe2(report.data(), O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        if (::fork() == 0) {
            ::setsid();
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (in >= 0)
                ::dup2(in, STDIN_FILENO);
            if (out >= 0) {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
            int error = 0;
            if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
                error = errno;
            else {
                ::execve(pointers[0], pointers.data(), environmentPointers.data());
                error = errno;
            }
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n > 0) {
        std::cerr << standIn << ": cannot be started in \"" << workingDirectory << "\": " << std::strerror(error) << '\n';
        return false;
    }
    return true;
}

}  // namespace platform::sim
