/*
 * Carries out the wizard's run and open requests on Linux. run hands the command line to
 * System::runHidden. open checks the verb and sorts the target with classifyShellTarget. It then
 * starts the program that programStandingFor finds, or an executable with parameters, directly;
 * refuses Windows commands that cannot be translated; and passes everything else to xdg-open.
 */
#include "linux/live_shell.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "linux/detached_process.h"
#include "linux/live_system.h"
#include "linux/windows_command.h"
#include "platform/shell_target.h"
#include "sim/command_line.h"

namespace platform {

namespace {

bool fail(int error)
{
    errno = error;
    return false;
}

// startDetached's result is stored in errno either way, and 0 means the program started.
bool started(int error)
{
    errno = error;
    return error == 0;
}

}  // namespace

bool LiveShell::run(const std::string& commandLine, const std::string& workingDirectory, WindowState)
{
    return system_.runHidden(commandLine, workingDirectory);
}

bool LiveShell::open(const std::string& verb, const std::string& file, const std::string& parameters,
                     const std::string& workingDirectory, WindowState)
{
    if (!verb.empty() && verb != "open")
        return fail(EINVAL);  // the desktop's opener knows only the default action
    std::string target = file;
    switch (classifyShellTarget(file)) {
    case ShellTargetKind::Empty:
        return fail(ENOENT);
    case ShellTargetKind::Address:
        if (!parameters.empty())
            return fail(EINVAL);
        target = withScheme(file);
        break;
    case ShellTargetKind::AbsolutePath:
    case ShellTargetKind::RelativePath: {
        std::vector<std::string> arguments{file};
        // A file naming netsh starts the program found for it, with the parsed parameters
        // following it.
        if (const auto ours = programStandingFor(arguments); !ours.empty()) {
            const auto more = sim::splitCommandLine(parameters);
            arguments = {ours.string()};
            arguments.insert(arguments.end(), more.begin(), more.end());
            return started(startDetached(ours, arguments, workingDirectory, currentEnvironment(), {}));
        }
        // A target that the Windows-command translation would skip is treated as not found.
        if (!linuxCommandFor(arguments).skipped.empty())
            return fail(ENOENT);
        const std::filesystem::path base = workingDirectory.empty() ? std::filesystem::current_path()
                                                                    : std::filesystem::path(workingDirectory);
        // Joining an absolute file replaces the base, so only relative files depend on the working
        // directory.
        const std::filesystem::path path = base / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            return fail(ENOENT);
        if (!parameters.empty()) {
            // Only a program takes parameters, and it starts as itself.
            if (::access(path.c_str(), X_OK) != 0 || std::filesystem::is_directory(path, ec))
                return fail(EINVAL);
            const auto more = sim::splitCommandLine(parameters);
            // The file keeps its original spelling as the first argument.
            arguments.insert(arguments.end(), more.begin(), more.end());
            return started(startDetached(path, arguments, workingDirectory, currentEnvironment(), {}));
        }
        // Without parameters, any existing path, whether program, document or directory, goes to
        // the opener.
        target = path.string();
        break;
    }
    }
    const auto opener = findExecutable("xdg-open");
    if (opener.empty())
        return fail(ENOENT);
    return started(startDetached(opener, {"xdg-open", target}, workingDirectory, currentEnvironment(), {}));
}

}  // namespace platform
