/*
 * Reports and starts services of the simulated PC, found by name regardless of case. A query
 * returns the service's state number, and start sets it to kServiceRunning unless it already is;
 * both answer kErrorNotReady when the store cannot be read or updated.
 */
#include "machine_facilities.h"

namespace platform::sim {

Result<std::uint32_t> MachineServices::state(const std::string& name) const
{
    const auto machine = store_.tryRead();
    if (!machine)
        return Result<std::uint32_t>::failure(kErrorNotReady);
    for (const auto& service : machine->services)
        if (equalsIgnoringCase(service.name, name))
            return Result<std::uint32_t>::success(service.state);
    return Result<std::uint32_t>::failure(kErrorServiceDoesNotExist);
}

unsigned MachineServices::start(const std::string& name)
{
    unsigned result = kErrorSuccess;
    const bool done = store_.tryUpdate([&](MachineState& machine) {
        SimService* service = machine.service(name);
        if (service == nullptr)
            result = kErrorServiceDoesNotExist;
        else if (service->state == kServiceRunning)
            result = kErrorServiceAlreadyRunning;
        else
            service->state = kServiceRunning;
    });
    return done ? result : kErrorNotReady;
}

}  // namespace platform::sim
