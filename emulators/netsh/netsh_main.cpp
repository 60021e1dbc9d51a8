// The simulated PC's netsh: carries out scripts and single commands on the machine named by
// OSTSETUP_MACHINE, and writes its output file the way netsh does.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "netsh_interpreter.h"
#include "script_source.h"
#include "platform/atomic_file.h"
#include "project_version.h"
#include "sim/machine_store.h"
#include "sim/stand_in_options.h"

namespace {

const char* const kUsage = "usage: netsh exec SCRIPT\n"
                           "       netsh interface ip set|add|delete address|dns|wins ...\n"
                           "       netsh firewall add|delete allowedprogram ...\n"
                           "Works on the simulated PC named by OSTSETUP_MACHINE.\n";

int usage()
{
    std::cerr << kUsage;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = platform::sim::answerStandInOption(argc, argv, "netsh", kUsage, PROJECT_VERSION_TEXT))
        return *answered;
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    if (machine == nullptr || *machine == '\0') {
        std::cerr << "netsh: OSTSETUP_MACHINE does not name a simulated PC; nothing done\n";
        return 1;
    }
    if (argc < 2)
        return usage();
    // Every word after the program name goes to scriptOf, which returns the script text and
    // whether it came from a file; no source with an empty error means the words fit no form, so
    // the usage is shown.
    std::vector<std::string> words(argv + 1, argv + argc);

    std::string error;
    const auto source = netsh::scriptOf(words, error);
    if (!source) {
        if (error.empty())
            return usage();
        std::cerr << error << '\n';
        return 1;
    }
    const std::string& script = source->script;
    const bool fromFile = source->fromFile;

    platform::sim::MachineStore store(machine);
    netsh::ScriptRun run;
    unsigned delayMs = 0;
    try {
        // The script runs inside the store's update call, and the output delay is read from the
        // machine's switches in the same pass.
        store.update([&](platform::sim::MachineState& state) {
            run = netsh::runScript(state, script);
            delayMs = state.switches.netshOutputDelayMs;
        });
    } catch (const std::exception& e) {
        std::cerr << "netsh: " << e.what() << '\n';
        return 1;
    }
    // Output is flushed before the optional delay so that it appears first; a delay of 0 means no
    // pause.
    std::cout << run.output << std::flush;
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // Only a script from a file writes the output file, and only when the script named one; the
    // name is made absolute against the current directory, and any error code from
    // writeFileAtomically fails the run.
    if (fromFile && !run.outputFileName.empty() &&
        platform::writeFileAtomically(std::filesystem::absolute(run.outputFileName), run.output)) {
        std::cerr << "netsh: the output file " << run.outputFileName << " cannot be written\n";
        return 1;
    }
    // Otherwise the exit code is 1 exactly when the script run reported a failure.
    return run.failed ? 1 : 0;
}
