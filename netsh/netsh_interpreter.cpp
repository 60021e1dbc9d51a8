/*
 * Interprets netsh's interface ip address, dns and wins commands and the firewall allowedprogram
 * commands against a simulated MachineState, and runs whole scripts through them. runScript splits
 * each line into words, handles comments and set file itself, echoes the line and passes the words
 * to NetshInterpreter::execute. execute dispatches on the context word to interfaceIp or firewall,
 * which parse the rest into keyed and bare arguments, find the adapter or allowed-program entry
 * and edit it in place. reconcileRegistry follows each successful interface change. The first
 * failing line, or the access-denied switch, ends the script.
 */
#include "netsh_interpreter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>

#include "platform/services.h"
#include "platform/udp_socket.h"
#include "sim/command_line.h"
#include "sim/tcpip_view.h"

namespace netsh {

namespace {

using platform::sim::MachineState;
using platform::sim::SimAdapter;

// Goes through unsigned char so that bytes above 0x7F never reach tolower as negative values.
// Command words, keys and keywords are all compared in lowercase.
std::string lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The words after the command itself: "key=value" pairs and bare words.
struct Arguments {
    // Keys are lowercased by parseArguments and values are kept as written; a repeated key keeps
    // its last value.
    std::map<std::string, std::string> named;
    // Words without '=' keep their order, and the commands take addresses, names and modes from
    // the front.
    std::vector<std::string> bare;

    // The key must already be lowercase, because named holds only lowercased keys.
    std::optional<std::string> get(const std::string& key) const
    {
        const auto it = named.find(key);
        return it == named.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

Arguments parseArguments(const std::vector<std::string>& words, std::size_t from)
{
    Arguments arguments;
    for (std::size_t i = from; i < words.size(); ++i) {
        // Splits at the first '=' only, so addr=a=b gives addr the value a=b, and a word that
        // starts with '=' gets the empty key.
        const auto equals = words[i].find('=');
        if (equals == std::string::npos)
            arguments.bare.push_back(words[i]);
        else
            arguments.named[lower(words[i].substr(0, equals))] = words[i].substr(equals + 1);
    }
    return arguments;
}

bool allDigits(const std::string& text)
{
    // Only ASCII 0 to 9 count and empty text fails, so a sign or blank never reaches the later
    // stoul calls on gwmetric and index.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// done with a message is still a success; runScript prints Ok. only for a success with an empty
// message.
LineResult failure(std::string message) { return {false, std::move(message)}; }
LineResult done(std::string message = {}) { return {true, std::move(message)}; }

bool isAddress(const std::string& text) { return platform::parseIpv4(text).has_value(); }

bool isMask(const std::string& text)
{
    const auto mask = platform::parseIpv4(text);
    if (!mask || *mask == 0)
        return false;
    const std::uint32_t inverted = ~*mask;
    // inverted & (inverted + 1) is zero only when inverted is a run of low ones, so the mask must
    // be ones followed by zeros. For example, 0xFFFFFF00 inverts to 0xFF, adding 1 gives 0x100,
    // and their AND is 0, so it is accepted. 0xFF00FF00 inverts to 0x00FF00FF and leaves
    // 0x00FF0000, so it is refused. All ones passes, and zero was refused above.
    return (inverted & (inverted + 1)) == 0;
}

LineResult setAddress(SimAdapter& adapter, const Arguments& arguments)
{
    const auto source = lower(arguments.get("source").value_or(""));
    if (source == "dhcp") {
        // Asking for DHCP when it is already on succeeds with a note and changes nothing.
        if (adapter.dhcp)
            return done("DHCP is already enabled on this interface.");
        adapter.dhcp = true;
        // Switching to DHCP drops every static address and gateway and resets leaseReleased to
        // false.
        adapter.addresses.clear();
        adapter.gateways.clear();
        adapter.leaseReleased = false;
        return done();
    }
    if (source != "static")
        return failure("source must be dhcp or static.");
    const auto address = arguments.get("addr").value_or("");
    const auto mask = arguments.get("mask").value_or("");
    // Checks run in the order address, mask, gateway, and the first bad one is the one named.
    if (!isAddress(address))
        return failure("The address \"" + address + "\" is not valid.");
    if (!isMask(mask))
        return failure("The mask \"" + mask + "\" is not valid.");
    const auto gateway = arguments.get("gateway");
    std::vector<std::string> gateways;
    // Without a gateway, or with gateway=none, the gateways are emptied but the adapter keeps its
    // previous metric.
    unsigned metric = adapter.gatewayMetric;
    if (gateway && lower(*gateway) != "none") {
        if (!isAddress(*gateway))
            return failure("The gateway \"" + *gateway + "\" is not valid.");
        const auto given = arguments.get("gwmetric");
        // The length is checked before stoul so a long digit string cannot overflow. With at most
        // four digits and zero refused below, the metric lies from 1 to 9999, and gwmetric=0010
        // gives 10.
        if (!given || !allDigits(*given) || given->size() > 4)
            return failure("A gateway needs gwmetric, a number from 1 to 9999.");
        metric = static_cast<unsigned>(std::stoul(*given));
        if (metric == 0)
            return failure("A gateway needs gwmetric, a number from 1 to 9999.");
        gateways.push_back(*gateway);
    }
    // Every check comes before this point, so a refused command leaves the adapter untouched. A
    // static set replaces all addresses with this single one.
    adapter.dhcp = false;
    adapter.addresses = {{address, mask}};
    adapter.gateways = gateways;
    adapter.gatewayMetric = metric;
    return done();
}

// set, add and delete of the name-server or WINS list.
LineResult changeServers(std::vector<std::string>& servers, const std::string& verb, const Arguments& arguments)
{
    // set with source=dhcp or with addr=none empties the list, and a static address replaces the
    // whole list with just itself.
    if (verb == "set") {
        const auto source = lower(arguments.get("source").value_or(""));
        if (source == "dhcp") {
            servers.clear();
            return done();
        }
        if (source != "static")
            return failure("source must be dhcp or static.");
        const auto address = arguments.get("addr").value_or("");
        if (lower(address) == "none") {
            servers.clear();
            return done();
        }
        if (!isAddress(address))
            return failure("The address \"" + address + "\" is not valid.");
        servers = {address};
        return done();
    }
    if (verb == "add") {
        auto address = arguments.get("addr");
        // add and delete take the address from addr=, or else from the first bare word.
        if (!address && !arguments.bare.empty())
            address = arguments.bare.front();
        if (!address || !isAddress(*address))
            return failure("The address \"" + address.value_or("") + "\" is not valid.");
        // An address already in the list, compared as exact text, is refused rather than moved.
        if (std::find(servers.begin(), servers.end(), *address) != servers.end())
            return failure("The address " + *address + " is already in the list.");
        // index counts from 1 and defaults to the end, and a larger value is clamped to the end.
        // With servers {A, B}, index=1 inserts before A, while index=9 becomes 3 and appends.
        std::size_t index = servers.size() + 1;
        if (const auto given = arguments.get("index")) {
            if (!allDigits(*given) || given->size() > 4 ||
                std::stoul(*given) == 0)
                return failure("The index \"" + *given + "\" is not valid.");
            index = std::min<std::size_t>(std::stoul(*given), servers.size() + 1);
        }
        servers.insert(servers.begin() + static_cast<std::ptrdiff_t>(index - 1), *address);
        return done();
    }
    // delete
    const bool all = std::any_of(arguments.bare.begin(), arguments.bare.end(), [](const std::string& w) { return lower(w) == "all"; }) ||
                     lower(arguments.get("addr").value_or("")) == "all";
    if (all) {
        servers.clear();
        return done();
    }
    auto address = arguments.get("addr");
    if (!address && !arguments.bare.empty())
        address = arguments.bare.front();
    // With no address at all the search is skipped, and the failure names an empty address.
    const auto it = address ? std::find(servers.begin(), servers.end(), *address) : servers.end();
    if (it == servers.end())
        return failure("The address \"" + address.value_or("") + "\" is not in the list.");
    servers.erase(it);
    return done();
}

}  // namespace

LineResult NetshInterpreter::execute(const std::vector<std::string>& words)
{
    // An empty word list succeeds without any answer.
    if (words.empty())
        return done();
    // Every command needs os.platformId 2; runOnNetworkManager sets it on each machine it builds.
    if (state_.os.platformId != 2)
        return failure("netsh needs the NT family.");
    const auto context = lower(words[0]);
    if (context == "interface" && words.size() > 1 && lower(words[1]) == "ip")
        return interfaceIp(words);
    if (context == "firewall")
        return firewall(words);
    // An unknown command is echoed back with its words joined by single spaces, in their original
    // case.
    std::string line;
    for (const auto& word : words)
        line += (line.empty() ? "" : " ") + word;
    return failure("The following command was not found: " + line + ".");
}

LineResult NetshInterpreter::interfaceIp(const std::vector<std::string>& words)
{
    // The command needs at least interface ip VERB OBJECT, and the arguments start at the fifth
    // word.
    if (words.size() < 4)
        return failure("The command is incomplete.");
    const auto verb = lower(words[2]);
    const auto object = lower(words[3]);
    Arguments arguments = parseArguments(words, 4);
    auto name = arguments.get("name");
    if (!name) {
        // The interface may also come first without its key.
        const auto first = std::find_if(arguments.bare.begin(), arguments.bare.end(),
                                        [](const std::string& w) { return lower(w) != "all"; });
        if (first != arguments.bare.end() && state_.adapter(*first) != nullptr) {
            name = *first;
            arguments.bare.erase(first);
        }
    }
    if (!name)
        return failure("The interface must be named (name=).");
    SimAdapter* adapter = state_.adapter(*name);
    if (adapter == nullptr)
        return failure("No interface is named \"" + *name + "\".");

    LineResult result;
    // set address is the only address command; dns and wins each take set, add and delete on their
    // own list.
    if (verb == "set" && object == "address")
        result = setAddress(*adapter, arguments);
    else if ((verb == "set" || verb == "add" || verb == "delete") && object == "dns")
        result = changeServers(adapter->dns, verb, arguments);
    else if ((verb == "set" || verb == "add" || verb == "delete") && object == "wins")
        result = changeServers(adapter->wins, verb, arguments);
    else
        return failure("The following command was not found: interface ip " + verb + " " + object + ".");
    // The registry is reconciled only after a success, which includes the already-on-DHCP note.
    if (result.ok)
        platform::sim::reconcileRegistry(state_);
    return result;
}

LineResult NetshInterpreter::firewall(const std::vector<std::string>& words)
{
    // SharedAccess is tried first, then MpsSvc. With neither, the command is unknown; with one
    // that is not running, the command is refused before its words are checked.
    const platform::sim::SimService* service = state_.service("SharedAccess");
    if (service == nullptr)
        service = state_.service("MpsSvc");
    if (service == nullptr)
        return failure("The following command was not found: firewall.");
    if (service->state != platform::kServiceRunning)
        return failure("The firewall service is not running.");
    // words[1] is the verb and words[2] must be allowedprogram in any case, so the arguments start
    // at words[3].
    if (words.size() < 3 || lower(words[2]) != "allowedprogram")
        return failure("The command is incomplete.");
    const auto verb = lower(words[1]);
    const Arguments arguments = parseArguments(words, 3);
    auto bare = arguments.bare.begin();
    // Each field comes from its key when given, otherwise from the next unused bare word, in the
    // order program, name, mode. firewall add allowedprogram app.exe App gives program app.exe,
    // name App and, with no third word, mode ENABLE.
    auto next = [&](const char* key) -> std::string {
        if (auto value = arguments.get(key))
            return *value;
        return bare != arguments.bare.end() ? *bare++ : std::string();
    };
    const std::string program = next("program");
    if (program.empty())
        return failure("The program must be named.");
    auto& list = state_.allowedPrograms;
    // Programs are matched regardless of case, so an add with differently cased text replaces the
    // entry and stores the new spelling.
    const auto existing = std::find_if(list.begin(), list.end(), [&](const platform::sim::SimAllowedProgram& p) {
        return platform::sim::equalsIgnoringCase(p.program, program);
    });
    if (verb == "add") {
        const std::string name = next("name");
        std::string mode = next("mode");
        // A missing mode defaults to ENABLE, and enable or disable in any case becomes upper case.
        // Anything else becomes empty and is refused below.
        mode = mode.empty() ? "ENABLE" : lower(mode) == "enable" ? "ENABLE" : lower(mode) == "disable" ? "DISABLE" : "";
        if (name.empty() || mode.empty())
            return failure("An allowed program needs a name and the mode ENABLE or DISABLE.");
        // An existing entry is overwritten in place rather than added a second time.
        if (existing != list.end())
            *existing = {program, name, mode};
        else
            list.push_back({program, name, mode});
        return done();
    }
    if (verb == "delete") {
        if (existing == list.end())
            return failure("The program " + program + " is not an allowed program.");
        list.erase(existing);
        return done();
    }
    return failure("The following command was not found: firewall " + verb + " allowedprogram.");
}

ScriptRun runScript(MachineState& state, const std::string& script)
{
    ScriptRun run;
    NetshInterpreter interpreter(state);
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        // The trailing '\r' is dropped so that scripts with CRLF line ends give the same words and
        // echo.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto words = platform::sim::splitCommandLine(line);
        // Empty lines and lines whose first word starts with '#' are skipped without echo.
        if (words.empty() || (!words[0].empty() && words[0].front() == '#'))
            continue;
        // Any set file line is consumed without echo. Only set file open NAME records a name, and
        // a later one overrides an earlier one.
        if (words.size() >= 3 && lower(words[0]) == "set" && lower(words[1]) == "file") {
            if (lower(words[2]) == "open" && words.size() >= 4)
                run.outputFileName = words[3];
            continue;
        }
        // Each command is echoed before its answer: the line, then the answer, then a blank line.
        run.output += line + "\n";
        // The access-denied switch fails the first command line before it runs, so nothing in the
        // script is executed.
        if (state.switches.netshAccessDenied) {
            run.output += std::string(kAccessDenied) + "\n\n";
            run.failed = true;
            break;
        }
        const LineResult result = interpreter.execute(words);
        // A success without a message prints Ok., while a failure without one prints an empty
        // answer line.
        run.output += (result.message.empty() ? (result.ok ? std::string("Ok.") : std::string()) : result.message) + "\n\n";
        // The first failure stops the script, so later lines are neither echoed nor run.
        if (!result.ok) {
            run.failed = true;
            break;
        }
    }
    return run;
}

}  // namespace netsh
