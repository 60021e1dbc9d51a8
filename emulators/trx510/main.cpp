// trx510-emu: a TRX-510 router on the VEXO protocol, for tests and the demo.
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "emulator_options.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/udp_socket.h"
#include "project_version.h"
#include "router_model.h"
#include "trx510_device.h"
#include "wan_forwarding.h"

namespace {

// Written only by the signal handlers and read by the main loop; a volatile sig_atomic_t is the
// type a handler may portably write.
volatile std::sig_atomic_t stopRequested = 0;
// Counts SIGUSR1 deliveries; the loop keeps its own count, so each signal toggles the cable
// exactly once even when several arrive between passes.
volatile std::sig_atomic_t cableToggles = 0;

extern "C" void onStopSignal(int)
{
    stopRequested = 1;
}

extern "C" void onCableSignal(int)
{
    cableToggles = cableToggles + 1;
}

// The adapter's MAC and first IPv4 address, as discovery reports them.
bool identify(const std::string& adapter, Trx510Device::Identity& identity)
{
    const auto adapters = platform::current().adapters();
    if (!adapters)
        return false;
    // Skips adapters with another name or a hardware address that is not 6 bytes; false means no
    // usable adapter was found or the list could not be read.
    for (const auto& info : *adapters) {
        if (info.name != adapter || info.hardwareAddress.size() != 6)
            continue;
        std::copy(info.hardwareAddress.begin(), info.hardwareAddress.end(), identity.mac.begin());
        if (!info.addresses.empty())
            identity.address = platform::parseIpv4(info.addresses.front().address).value_or(0);
        identity.adapter = adapter;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const ParsedOptions parsed = parseEmulatorOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help and version take precedence over a parse error and exit 0; usage errors exit 2 and
    // runtime failures exit 1.
    if (parsed.options.help) {
        std::cout << kEmulatorUsage;
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "trx510-emu " PROJECT_VERSION_TEXT "\n";
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << emulatorUsageLine(parsed.error) << "\n";
        return 2;
    }
    const EmulatorOptions& options = parsed.options;

    try {
        // Without --config the defaults are used; the command-line overrides are applied on top
        // either way.
        RouterConfig config = options.configPath.empty() ? RouterConfig{} : loadRouterConfig(options.configPath);
        if (const std::string error = applyOverrides(options, config); !error.empty()) {
            std::cerr << emulatorUsageLine(error) << "\n";
            return 2;
        }
        // A state file that could never be saved is refused now, not at the first save.
        const StateFile stateFile(options.statePath);
        if (const std::string problem = stateFile.unusableBecause(); !problem.empty()) {
            std::cerr << "trx510-emu: --state " << problem << "\n";
            return 1;
        }
        RouterModel model(config, stateFile);

        Trx510Device::Identity identity;
        if (!identify(options.adapter, identity)) {
            std::cerr << "trx510-emu: no adapter named " << options.adapter << "\n";
            return 1;
        }
        // A MAC from the file or from --mac replaces the adapter's own, so two emulators on one
        // adapter show up as two devices.
        if (config.mac)
            identity.mac = *config.mac;

        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
        std::signal(SIGUSR1, onCableSignal);

        std::optional<WanForwarding> forwarding;
        if (!options.wanAdapter.empty()) {
            forwarding.emplace(options.wanAdapter, std::clog);
            if (const std::string error = forwarding->check(); !error.empty()) {
                std::cerr << "trx510-emu: " << error << "\n";
                return 1;
            }
        }

        Trx510Device device(model, identity, std::clog);
        std::string error;
        if (!device.start(error)) {
            std::cerr << "trx510-emu: " << error << "\n";
            return 1;
        }
        std::clog << "listening on " << identity.adapter << " as " << formatMac(identity.mac) << " "
                  << platform::formatIpv4(identity.address) << " \"" << config.name << "\"" << std::endl;
        // Counts the toggles already applied, for comparison with cableToggles.
        std::sig_atomic_t cableToggled = 0;
        while (stopRequested == 0) {
            // Each 50 ms pass advances the device, makes forwarding follow the current WAN state
            // and applies any pending cable toggles.
            platform::sleepMs(50);
            device.tick(platform::tickMs());
            if (forwarding)
                forwarding->follow(device.wanUp());
            // Catches up on every SIGUSR1 since the last pass; two signals toggle the cable twice,
            // leaving it as it was.
            for (; cableToggled != cableToggles; ++cableToggled)
                device.toggleWanCable();
        }
        device.stop();
        // Forwarding is switched off on exit so the namespace is not left forwarding.
        if (forwarding)
            forwarding->follow(false);
        std::clog << "stopped" << std::endl;
        return 0;
    } catch (const ConfigError& error) {
        std::cerr << "trx510-emu: " << error.what() << "\n";
        return 1;
    }
}
