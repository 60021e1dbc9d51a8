/*
 * Builds the netsh and net commands that add firewall exceptions for two files at start and, at
 * exit, start the firewall service and remove the exceptions. The service's name comes from the OS
 * family, its state from the platform's service query. runHidden runs a list in its order.
 */
#include "logic/firewall_steps.h"

#include "platform/system.h"

namespace firewall_steps {

std::optional<std::string> serviceName(const COSVersion& version)
{
    if (version.isXPFamily())
        return "SharedAccess";
    if (version.isVistaFamily())
        return "MpsSvc";
    return std::nullopt;
}

bool serviceRunning(const std::string& service)
{
    // An empty state, from a failed query, gives false.
    const auto state = platform::current().services().state(service);
    return state && state.value == platform::kServiceRunning;
}

std::vector<std::string> startCommands(const std::string& programFile, const std::string& libraryFile)
{
    return {"netsh firewall add allowedprogram \"" + programFile + "\" OSTWizard Enable",
            "netsh firewall add allowedprogram \"" + libraryFile + "\" OSTlibrary Enable"};
}

std::vector<std::string> exitCommands(const std::string& service, const std::string& programFile,
                                      const std::string& libraryFile)
{
    // The service is started before the two exceptions are removed, in the order they were added.
    return {"net start " + service, "netsh firewall delete allowedprogram \"" + programFile + "\"",
            "netsh firewall delete allowedprogram \"" + libraryFile + "\""};
}

void runHidden(const std::vector<std::string>& commands)
{
    for (const auto& command : commands)
        platform::current().shell().run(command, "", platform::WindowState::Hidden);
}

}  // namespace firewall_steps
