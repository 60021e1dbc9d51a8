// The simulated PC's ping: records what it was asked in the machine's command log and sends
// nothing at all.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "project_version.h"
#include "sim/machine_store.h"
#include "sim/stand_in_options.h"

int main(int argc, char** argv)
{
    // When answerStandInOption yields a value, that value is the exit code and nothing is logged.
    if (const auto answered = platform::sim::answerStandInOption(
            argc, argv, "ping",
            "usage: ping [OPTION...] HOST\nRecords the request in the log of the simulated PC named by "
            "OSTSETUP_MACHINE; sends nothing.\n",
            PROJECT_VERSION_TEXT))
        return *answered;
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    // An unset or empty variable is refused with exit 1, so no log entry is written without a
    // named machine.
    if (machine == nullptr || *machine == '\0') {
        std::cerr << "ping: OSTSETUP_MACHINE does not name a simulated PC; nothing done\n";
        return 1;
    }
    // Every argument after the program name, options and host alike, is logged exactly as given,
    // without parsing.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        // A MachineError from opening the store or appending to its log is reported and gives exit
        // 1.
        platform::sim::MachineStore(machine).appendLog({{"kind", "ping"}, {"arguments", arguments}});
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "ping: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
