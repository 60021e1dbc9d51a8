/*
 * Turns the command-line words after the program name into a VexoCommand, or into an error text in
 * ParsedVexoCommand.error with the first problem found. Options may come before or after the
 * command word: the first word that is not a "--" option picks discover, get or set, and every
 * later plain word is kept as an operand. Once the loop ends, --help or --version takes over.
 * Otherwise the operands are checked for the chosen command and turned into IDs or ID=VALUE pairs,
 * and --mac is checked last. The usage text and the one-line error format shown by main live here
 * too.
 */
#include "vexo_command_line.h"

#include <charconv>

const char* const kVexoUsage =
    R"USAGE(Usage: vexo [--json] [--adapter IFNAME|all] discover [--wait MS]
       vexo [--json] [--adapter IFNAME] get --mac MAC [--password P] [--wait MS] ID...
       vexo [--json] [--adapter IFNAME] set --mac MAC [--password P] ID=VALUE...

Finds TRX-510 routers on the LAN and reads or writes their settings over VEXO (UDP broadcast).
Attribute IDs are dotted numbers such as 11.1.4; values are text.

  discover          list the devices that answer within the wait (default 5 s)
  get               read attributes; one that the answer leaves out shows as
                    "(no value in the answer)" (null in JSON)
  set               write attributes (10.1.3=save keeps them, 10.1.1=restart restarts)
  --mac MAC         the device, as discover shows it (02:00:5E:00:00:02)
  --password P      the administrator password (default: empty, the factory default)
  --wait MS         how long get waits for the answer (0 to 600000, default 5000), or
                    discover for answers (0 to 50000, default 5000)
  --adapter IFNAME  send from this adapter; a discovery then shows the adapter
                    before the name
  --adapter all     discover on every wired adapter with an IPv4 address, one
                    window after the other
  --json            print JSON for scripts
  --lan             allow broadcasting outside a network namespace, on a real LAN
  --help            show this text
  --version         show the version

Exit status: 0 done, 1 no answer (or the device refused), 2 usage error.
Broadcasts stay on the network of the namespace it runs in: use ip netns exec.
)USAGE";

// For example, "unknown option --x" becomes "vexo: unknown option --x; try 'vexo --help'".
std::string vexoUsageLine(const std::string& error)
{
    return "vexo: " + error + "; try 'vexo --help'";
}

namespace {

// Takes exactly 17 characters: six two-digit hex pairs at offsets 0, 3 … 15, with ':' or '-' at
// offsets 2, 5 … 14; the two separators may be mixed and hex digits may be in either case, so
// "02-00-5e-00-00-02" parses. On failure mac may already hold some bytes, but every caller turns
// the failure into an error anyway.
bool parseMac(const std::string& text, std::array<std::uint8_t, 6>& mac)
{
    if (text.size() != 17)
        return false;
    for (std::size_t k = 0; k < 6; ++k) {
        if (k > 0 && text[k * 3 - 1] != ':' && text[k * 3 - 1] != '-')
            return false;
        unsigned value = 0;
        const char* first = text.data() + k * 3;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // Checking end also rejects a single digit, as in "2:00:…", where from_chars stops after
        // one character.
        if (error != std::errc() || end != first + 2)
            return false;
        mac[k] = static_cast<std::uint8_t>(value);
    }
    return true;
}

}  // namespace

// True for 1 to 255 dot-separated decimal parts, each 0–255 with at most three digits: "11.1.4"
// passes, while "11..4", "11." (empty last part) and "1.256" fail. A text with more than 255 parts
// leaves the loop and fails.
bool isAttributeId(const std::string& text)
{
    // Each number is one byte of the ID on the wire, whose length is one byte too.
    constexpr std::size_t kMostParts = 255;
    std::size_t start = 0;
    for (std::size_t parts = 1; parts <= kMostParts; ++parts) {
        const std::size_t dot = text.find('.', start);
        // With no further dot, substr gets npos as its length and takes the rest of the text.
        const std::string part = text.substr(start, dot == std::string::npos ? dot : dot - start);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() ||
            value > 255)
            return false;
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
    return false;
}

ParsedVexoCommand parseVexoCommand(const std::vector<std::string>& arguments)
{
    ParsedVexoCommand parsed;
    VexoCommand& command = parsed.command;
    bool haveCommand = false;
    bool haveMac = false;
    bool help = false;
    bool haveWait = false;
    bool version = false;
    std::vector<std::string> operands;

    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // Takes the next word as the option's value whatever it looks like, so "--password --json"
        // sets the password to "--json". At the end of the list it records "X needs a value" and
        // returns false.
        auto value = [&](std::string& target) {
            if (k + 1 >= arguments.size()) {
                parsed.error = argument + " needs a value";
                return false;
            }
            target = arguments[++k];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--json") {
            command.json = true;
        } else if (argument == "--lan") {
            command.lan = true;
        } else if (argument == "--adapter") {
            if (!value(command.adapter))
                return parsed;
        } else if (argument == "--password") {
            if (!value(command.password))
                return parsed;
        } else if (argument == "--mac") {
            if (!value(text))
                return parsed;
            if (!parseMac(text, command.mac)) {
                parsed.error = "--mac needs a MAC address such as 02:00:5E:00:00:02, not \"" + text + "\"";
                return parsed;
            }
            haveMac = true;
        } else if (argument == "--wait") {
            if (!value(text))
                return parsed;
            // Empty text, trailing characters and values over 600000 are all rejected here; the
            // tighter limit for discover is applied after the loop, once the command is known.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), command.waitMs);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                command.waitMs > 600000) {
                parsed.error = "--wait needs milliseconds from 0 to 600000, not \"" + text + "\"";
                return parsed;
            }
            haveWait = true;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            parsed.error = "unknown option " + argument;
            return parsed;
        } else if (!haveCommand) {
            // An unknown first plain word ends parsing at once, so "vexo bogus --help" reports the
            // command and does not show help.
            haveCommand = true;
            if (argument == "discover")
                command.kind = VexoCommand::Kind::Discover;
            else if (argument == "get")
                command.kind = VexoCommand::Kind::Get;
            else if (argument == "set")
                command.kind = VexoCommand::Kind::Set;
            else {
                parsed.error = "unknown command " + argument;
                return parsed;
            }
        } else {
            operands.push_back(argument);
        }
    }

    // Help and version win over every check below, such as a missing command or missing --mac, but
    // not over an error already returned inside the loop.
    if (help || version) {
        command.kind = help ? VexoCommand::Kind::Help : VexoCommand::Kind::Version;
        return parsed;
    }
    if (!haveCommand) {
        parsed.error = "a command is needed: discover, get or set";
        return parsed;
    }
    // "all" is compared after the loop, so it is rejected for get and set wherever --adapter
    // appears among the words.
    if (command.adapter == kAllAdapters && command.kind != VexoCommand::Kind::Discover) {
        parsed.error = "--adapter all works with discover only: a get or set goes to one device from one adapter";
        return parsed;
    }
    switch (command.kind) {
    case VexoCommand::Kind::Discover:
        // The discover limit applies only when --wait was given, so the default wait is never
        // checked against it.
        if (!operands.empty())
            parsed.error = "discover takes no attributes, not \"" + operands.front() + "\"";
        else if (haveWait && command.waitMs > kMaxDiscoverWaitMs)
            parsed.error = "--wait for discover needs milliseconds from 0 to 50000 (the library ends a "
                           "discovery after 50 s), not " + std::to_string(command.waitMs);
        break;
    case VexoCommand::Kind::Get:
        // Stops at the first operand that is not an ID, so later operands are not reported.
        for (const std::string& id : operands) {
            if (!isAttributeId(id)) {
                parsed.error = "not an attribute ID: \"" + id + "\"";
                return parsed;
            }
            command.ids.push_back(id);
        }
        if (command.ids.empty())
            parsed.error = "get needs at least one attribute ID, such as 11.1.1";
        break;
    case VexoCommand::Kind::Set:
        for (const std::string& pair : operands) {
            const std::size_t equals = pair.find('=');
            const std::string id = pair.substr(0, equals);
            if (equals == std::string::npos || !isAttributeId(id)) {
                parsed.error = "set needs ID=VALUE, not \"" + pair + "\"";
                return parsed;
            }
            command.values.emplace_back(id, pair.substr(equals + 1));
        }
        if (command.values.empty())
            parsed.error = "set needs at least one ID=VALUE, such as 12.3.1.5=Home";
        break;
    case VexoCommand::Kind::Help:
    case VexoCommand::Kind::Version:
        break;
    }
    // Runs only when nothing else failed, so the --mac error is reported last; discover needs no
    // MAC.
    if (parsed.error.empty() && command.kind != VexoCommand::Kind::Discover && !haveMac)
        parsed.error = std::string(command.kind == VexoCommand::Kind::Get ? "get" : "set") +
                       " needs --mac MAC: which device (see vexo discover)";
    return parsed;
}
