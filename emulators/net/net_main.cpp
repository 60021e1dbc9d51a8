// The simulated PC's net: starts and lists the services of the machine named by OSTSETUP_MACHINE.

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/result.h"
#include "platform/services.h"
#include "project_version.h"
#include "sim/machine_store.h"
#include "sim/stand_in_options.h"

int main(int argc, char** argv)
{
    if (const auto answered = platform::sim::answerStandInOption(
            argc, argv, "net", "usage: net start [SERVICE]\nWorks on the simulated PC named by OSTSETUP_MACHINE.\n",
            PROJECT_VERSION_TEXT))
        return *answered;
    // Without a machine name there is no store to work on, so nothing is read or changed and the
    // exit code is 1.
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    if (machine == nullptr || *machine == '\0') {
        std::cerr << "net: OSTSETUP_MACHINE does not name a simulated PC; nothing done\n";
        return 1;
    }
    // Only the start verb, in all lower or all upper case, is known; a missing verb is treated
    // like an unknown one.
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb != "start" && verb != "START") {
        std::cerr << "usage: net start [SERVICE]\n";
        return 1;
    }
    platform::sim::MachineStore store(machine);
    try {
        // With no service named, the running services are listed by display name, read from the
        // store without changing it.
        if (argc == 2) {
            std::cout << "These services are started:\n\n";
            for (const auto& service : store.read()->services)
                if (service.state == platform::kServiceRunning)
                    std::cout << "   " << service.displayName << '\n';
            return 0;
        }
        // Only argv[2] is used as the service name; any further arguments are ignored.
        const std::string name = argv[2];
        unsigned result = platform::kErrorSuccess;
        std::string displayName = name;
        // The lookup, the already-running check and the start all happen inside one update call;
        // the outcome leaves the callback through the captured result and displayName.
        store.update([&](platform::sim::MachineState& state) {
            auto* service = state.service(name);
            if (service == nullptr) {
                result = platform::kErrorServiceDoesNotExist;
                return;
            }
            displayName = service->displayName;
            // Starting a service that is already running changes nothing and reports that it is
            // running.
            if (service->state == platform::kServiceRunning)
                result = platform::kErrorServiceAlreadyRunning;
            else
                service->state = platform::kServiceRunning;
        });
        // Exit codes: 0 when started, 2 when the service is already running or the name is
        // unknown, and 1 for a usage or store error.
        switch (result) {
        case platform::kErrorSuccess:
            std::cout << "The " << displayName << " service was started successfully.\n";
            return 0;
        case platform::kErrorServiceAlreadyRunning:
            std::cout << "The requested service has already been started.\n";
            return 2;
        default:
            std::cout << "The service name is invalid.\n";
            return 2;
        }
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "net: " << e.what() << '\n';
        return 1;
    }
}
