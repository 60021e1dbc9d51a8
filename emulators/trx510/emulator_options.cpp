/*
 * Turns trx510-emu's command line into EmulatorOptions and then lays those options over a
 * RouterConfig that was loaded from a file or left at its defaults. parseEmulatorOptions walks the
 * arguments once, consuming the following argument for each option that takes a value. It stops at
 * the first problem and puts a message in ParsedOptions::error. applyOverrides runs afterwards and
 * writes only the fields the command line actually gave, so options that were not given leave the
 * file's values untouched. kEmulatorUsage and emulatorUsageLine supply the help text and the
 * single line printed for a usage error.
 */
#include "emulator_options.h"

#include <charconv>

const char* const kEmulatorUsage =
    R"(Usage: trx510-emu --adapter IFNAME [--config FILE] [--state FILE] [options]

Emulates a TRX-510 router on the VEXO protocol: answers discover, get and set requests that
arrive on the Ethernet adapter IFNAME (UDP port 64512). Run it inside a network namespace.

  --adapter IFNAME        the adapter to listen on (required)
  --config FILE           configuration (JSON): name, mac, groups, password, restart_seconds,
                          wan_cable, detection_code, isp {type, user, password, server, address,
                          mask, gateway, mac}, factory {ID: value}, faults {silent,
                          silent_after_restart, delay_ms, drop_every, duplicate}
  --state FILE            the saved settings (JSON); "10.1.3" = "save" writes it, a restart
                          reads it back; without it the settings live in memory only. Its
                          folder must exist; the file is made at the first save
  --wan IFNAME            the router's WAN port: IPv4 forwarding in this namespace is on only
                          while the WAN is up (saved settings that reach the emulated ISP, the
                          cable in, not restarting)
  --mac MAC               report this MAC address instead of the adapter's (two emulators on
                          one adapter become two devices)
  --name TEXT             the device name reported by discovery
  --password TEXT         the administrator password (default: empty, the factory default)
  --groups LIST           attribute groups, comma-separated (default 10,11,12)
  --restart-seconds N     how long a restart keeps it silent (default 50; reported as 10.1.2)
  --silent                answer nothing
  --delay-ms N            answer every request N ms late
  --drop-every N          ignore every Nth request
  --duplicate             send every answer twice
  --help                  show this text
  --version               show the version

Every exchange is logged on standard error. SIGUSR1 pulls the WAN cable out or plugs it back in;
SIGINT or SIGTERM ends it.
)";

std::string emulatorUsageLine(const std::string& error)
{
    return "trx510-emu: " + error + "; try 'trx510-emu --help'";
}

namespace {

std::optional<unsigned> parseNumber(const std::string& text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "50s" or an empty text gives nothing, as does a number
    // beyond unsigned's range; from_chars takes no sign or leading spaces.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::uint8_t>> parseGroups(const std::string& text)
{
    std::vector<std::uint8_t> groups;
    std::size_t start = 0;
    // The <= bound lets a trailing empty piece be examined. For "10,11," the pieces are "10", "11"
    // and "", and parseNumber refuses the empty one, so the whole list fails; an empty text fails
    // the same way.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        // With no comma, substr takes the rest of the text; otherwise the length is the distance
        // from start to the comma.
        const auto number = parseNumber(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!number || *number > 255)
            return std::nullopt;
        groups.push_back(static_cast<std::uint8_t>(*number));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return groups;
}

}  // namespace

ParsedOptions parseEmulatorOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    EmulatorOptions& options = parsed.options;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& option = arguments[k];
        // value takes the next argument as the option's operand whatever it looks like, and
        // advances k past it, so "--name --silent" names the device "--silent".
        auto value = [&](std::string& target) {
            if (k + 1 >= arguments.size()) {
                parsed.error = option + " needs a value";
                return false;
            }
            target = arguments[++k];
            return true;
        };
        // number reports both a missing operand (through value) and a non-numeric one; on failure
        // the target is left empty.
        auto number = [&](std::optional<unsigned>& target) {
            std::string text;
            if (!value(text))
                return false;
            target = parseNumber(text);
            if (!target)
                parsed.error = option + " needs a whole number, not \"" + text + "\"";
            return target.has_value();
        };
        std::string text;
        bool ok = true;
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--adapter") {
            ok = value(options.adapter);
        } else if (option == "--config") {
            ok = value(options.configPath);
        } else if (option == "--state") {
            ok = value(options.statePath);
        } else if (option == "--wan") {
            ok = value(options.wanAdapter);
        } else if (option == "--mac") {
            // When the operand is missing, an empty text is stored, but ok is false and the loop
            // returns before the options are used.
            ok = value(text);
            options.mac = text;
        } else if (option == "--name") {
            ok = value(text);
            options.name = text;
        } else if (option == "--password") {
            ok = value(text);
            options.password = text;
        } else if (option == "--groups") {
            ok = value(text);
            // The optional is replaced by parseGroups' result inside the condition, and an empty
            // result marks the list as invalid.
            if (ok && !(options.groups = parseGroups(text))) {
                parsed.error = "--groups needs numbers from 0 to 255 separated by commas";
                ok = false;
            }
        } else if (option == "--restart-seconds") {
            ok = number(options.restartSeconds);
        } else if (option == "--silent") {
            options.silent = true;
        } else if (option == "--delay-ms") {
            ok = number(options.delayMs);
        } else if (option == "--drop-every") {
            ok = number(options.dropEvery);
        } else if (option == "--duplicate") {
            options.duplicate = true;
        } else {
            parsed.error = "unknown option " + option;
            ok = false;
        }
        // The first error ends parsing, and later arguments are never read. So "--help --bogus"
        // still sets help, which main honours before the error, while "--bogus --help" does not.
        if (!ok)
            return parsed;
    }
    // --help or --version excuses a missing --adapter; this check is reached only when no earlier
    // error returned.
    if (!options.help && !options.version && options.adapter.empty())
        parsed.error = "--adapter is required";
    return parsed;
}

std::string applyOverrides(const EmulatorOptions& options, RouterConfig& config)
{
    if (options.mac) {
        // An unparsable --mac leaves config.mac empty and returns at once, so the overrides after
        // it are not applied.
        config.mac = parseMac(*options.mac);
        if (!config.mac)
            return "--mac needs a MAC address such as 02:00:5E:00:10:01, not \"" + *options.mac + "\"";
    }
    if (options.name)
        config.name = *options.name;
    if (options.password)
        config.password = *options.password;
    if (options.groups)
        config.groups = *options.groups;
    // Each override is applied only when given. silent and duplicate can only switch faults on,
    // because false here means "not given", not "off".
    if (options.restartSeconds)
        config.restartSeconds = *options.restartSeconds;
    if (options.silent)
        config.faults.silent = true;
    if (options.delayMs)
        config.faults.delayMs = *options.delayMs;
    if (options.dropEvery)
        config.faults.dropEvery = *options.dropEvery;
    if (options.duplicate)
        config.faults.duplicate = true;
    return {};
}
