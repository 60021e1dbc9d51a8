/*
 * Carries out a simulated PC's requests to run a command line or open a file. Each request is
 * logged to store_, and when the program named is one of the four the simulation provides and its
 * executable is found, it is started detached on the host. Text that is not valid UTF-8 is first
 * converted from the machine's ANSI code page. Started programs get OSTSETUP_MACHINE set to the
 * store's directory and write their console output to console.log there. Key presses are only
 * logged.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "command_line.h"
#include "linux/detached_process.h"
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
    // /proc/self/exe links to the running executable on Linux; if it cannot be read, the result is
    // empty and only OSTSETUP_STANDINS can locate programs.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool executable(const std::filesystem::path& path)
{
    std::error_code ec;
    // Needs a regular file the process may execute; a directory or a non-executable file of that
    // name is passed over.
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
    } else if (const auto own = ownDirectory(); !own.empty()) {
        // Never the program's own folder: installed in bin/, that is where the host's own ping
        // and net are.
        folders.push_back(own / "standins");
        // lexically_normal folds any ".." in the build-time relative path without touching the
        // file system.
        folders.push_back((own / OSTSETUP_STANDINS_FROM_BINDIR).lexically_normal());
        // Programs run from the build tree find the stand-ins built with them.
        const auto build = std::filesystem::path(OSTSETUP_BUILD_DIR);
        // lexically_relative gives a path beginning with ".." when own lies outside the build
        // directory, so only a program inside it adds the folder; own /b/tools with build /b gives
        // "tools".
        if (const auto inside = own.lexically_relative(build); !inside.empty() && *inside.begin() != "..")
            folders.push_back(build / "standins");
    }
    // Folders are tried in the order added, and the first executable match wins.
    for (const auto& folder : folders)
        if (executable(folder / name))
            return folder / name;
    return {};
}

bool MachineShell::run(const std::string& given, const std::string& workingDirectory, WindowState window)
{
    const std::string commandLine = asText(given);
    const auto arguments = splitCommandLine(commandLine);
    // The program is located before logging, so that the log records whether one will be started.
    const auto standIn = arguments.empty() ? std::filesystem::path() : locateStandIn(programBaseName(arguments[0]));
    try {
        store_.appendLog({{"kind", "run"}, {"command", commandLine}, {"directory", workingDirectory},
                          {"window", windowName(window)}, {"standIn", !standIn.empty()}});
    } catch (const MachineError& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    // An empty command line is still logged but reports failure.
    if (arguments.empty())
        return false;
    if (standIn.empty())
        return true;  // the machine has no such program to run: recording it is all it does
    // The first argument is replaced by the found executable's path, and the rest pass through
    // unchanged.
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
    // The parameters are split like a command line and become every argument after the program's
    // path.
    return start(standIn, splitCommandLine(parameters), workingDirectory);
}

std::string MachineShell::asText(const std::string& given) const
{
    // A program may hand over 8-bit text in the machine's code page, as the host would take it.
    if (isValidUtf8(given))
        return given;
    const auto state = store_.tryRead();
    // Without readable state kDefaultAnsiCodePage is used, so the text is still converted.
    return fromCodePage(given, state ? state->os.ansiCodePage : kDefaultAnsiCodePage);
}

void MachineShell::pressKey(std::uint16_t virtualKey, std::uint16_t scanCode)
{
    try {
        // The call returns nothing, so a logging failure is only reported on stderr.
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
    // An inherited OSTSETUP_MACHINE is dropped, so the child sees only this store's directory,
    // listed first.
    std::vector<std::string> environment{"OSTSETUP_MACHINE=" + store_.directory().string()};
    for (auto& variable : currentEnvironment())
        if (variable.rfind("OSTSETUP_MACHINE=", 0) != 0)
            environment.push_back(std::move(variable));
    // The nonzero result is handed to strerror, so it is read as an errno-style number.
    const int error = startDetached(standIn, argv, workingDirectory, environment, (store_.directory() / "console.log").string());
    if (error != 0) {
        std::cerr << standIn << ": cannot be started in \"" << workingDirectory << "\": " << std::strerror(error) << '\n';
        return false;
    }
    return true;
}

}  // namespace platform::sim
