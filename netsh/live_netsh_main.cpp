// The live PC's netsh: carries netsh scripts out on NetworkManager and writes the output file
// the way netsh does, so that the wizard's library reads it as it reads netsh's.

#include <QCoreApplication>

#include <filesystem>
#include <iostream>

#include "firewall_run.h"
#include "network_manager_run.h"
#include "platform/atomic_file.h"
#include "project_version.h"
#include "script_source.h"
#include "sim/stand_in_options.h"

namespace {

const char* const kUsage =
    "usage: ostsetup-netsh exec SCRIPT\n"
    "       ostsetup-netsh interface ip set|add|delete address|dns|wins name=INTERFACE ...\n"
    "       ostsetup-netsh firewall add allowedprogram PROGRAM NAME [ENABLE|DISABLE]\n"
    "       ostsetup-netsh firewall delete allowedprogram PROGRAM\n"
    "Changes the IPv4 settings of INTERFACE's NetworkManager connection and reactivates it; lets the\n"
    "router's answers through firewalld while PROGRAM runs (a runtime rule, removed by the delete).\n";

}  // namespace

int main(int argc, char** argv)
{
    // Options that answerStandInOption answers end the run with its exit code before any word is
    // looked at.
    if (const auto answered = platform::sim::answerStandInOption(argc, argv, "ostsetup-netsh", kUsage, PROJECT_VERSION_TEXT))
        return *answered;
    const std::vector<std::string> words(argv + 1, argv + argc);
    // Firewall commands skip the script path and exit with the firewall run's own status. Only the
    // spellings firewall and FIREWALL are matched here; any other casing goes on as a script
    // command.
    if (!words.empty() && (words[0] == "firewall" || words[0] == "FIREWALL")) {
        // The application object is made only on the paths that reach the system, after the usage
        // errors have already exited.
        QCoreApplication application(argc, argv);
        const auto firewall = netsh::runFirewallCommand(words, netsh::defaultFirewallLedger());
        if (!firewall) {
            std::cerr << kUsage;
            return 1;
        }
        std::cout << firewall->output << std::flush;
        return firewall->exitCode;
    }
    std::string error;
    // scriptOf leaves error empty when there are too few words, so the usage is printed; an
    // unreadable script file prints its own message instead.
    const auto source = netsh::scriptOf(words, error);
    if (!source) {
        std::cerr << (error.empty() ? kUsage : error + "\n");
        return 1;
    }
    QCoreApplication application(argc, argv);
    const netsh::ScriptRun run = netsh::runOnNetworkManager(source->script);
    std::cout << run.output << std::flush;
    // A file is written only for a script read from a file that chose one with set file open. A
    // relative name resolves against the working directory, and the same text has already gone to
    // standard output.
    if (source->fromFile && !run.outputFileName.empty() &&
        platform::writeFileAtomically(std::filesystem::absolute(run.outputFileName), run.output)) {
        std::cerr << "ostsetup-netsh: the output file " << run.outputFileName << " cannot be written\n";
        return 1;
    }
    // The exit status is 1 when a line failed or NetworkManager refused, otherwise 0.
    return run.failed ? 1 : 0;
}
