// The command line of vexo.
//
// Input: the arguments, separated by NUL bytes.
//
// What must hold: a usage error is one line (unless an argument brings a line break) naming
// where the help is; a command taken is one vexo can carry out (IDs the wire can carry, a wait
// in range, something to get or set) and written back as arguments it is taken the same again,
// MAC address included.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/attribute_id.h"
#include "fuzz_check.h"
#include "vexo_command_line.h"

namespace {

bool sameCommand(const VexoCommand& a, const VexoCommand& b)
{
    return a.kind == b.kind && a.json == b.json && a.lan == b.lan && a.adapter == b.adapter && a.mac == b.mac &&
           a.password == b.password && a.waitMs == b.waitMs && a.ids == b.ids && a.values == b.values;
}

bool carriedOnTheWire(const std::string& id) { return isAttributeId(id) && AttributeIdToBytes(id).size() <= 255; }

std::string macText(const std::array<std::uint8_t, 6>& mac)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The arguments that ask for the command.
std::vector<std::string> argumentsFor(const VexoCommand& command)
{
    std::vector<std::string> arguments;
    if (command.json)
        arguments.emplace_back("--json");
    if (command.lan)
        arguments.emplace_back("--lan");
    arguments.insert(arguments.end(), {"--adapter", command.adapter, "--wait", std::to_string(command.waitMs),
                                       "--mac", macText(command.mac), "--password", command.password});
    switch (command.kind) {
    case VexoCommand::Kind::Discover:
        arguments.emplace_back("discover");
        break;
    case VexoCommand::Kind::Get:
        arguments.emplace_back("get");
        arguments.insert(arguments.end(), command.ids.begin(), command.ids.end());
        break;
    case VexoCommand::Kind::Set:
        arguments.emplace_back("set");
        for (const auto& [id, value] : command.values)
            arguments.push_back(id + "=" + value);
        break;
    case VexoCommand::Kind::Help:
    case VexoCommand::Kind::Version:
        break;
    }
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == '\0')
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[k]));
    }
    if (size == 0)
        arguments.clear();
    bool lineBreakGiven = false;
    for (const auto& argument : arguments)
        lineBreakGiven = lineBreakGiven || argument.find('\n') != std::string::npos;

    const ParsedVexoCommand parsed = parseVexoCommand(arguments);
    if (!parsed.error.empty()) {
        const std::string line = vexoUsageLine(parsed.error);
        FUZZ_CHECK(line.rfind("vexo: ", 0) == 0 && line.find("; try 'vexo --help'") != std::string::npos);
        FUZZ_CHECK(lineBreakGiven || line.find('\n') == std::string::npos);
        return 0;
    }

    const VexoCommand& command = parsed.command;
    switch (command.kind) {
    case VexoCommand::Kind::Help:
    case VexoCommand::Kind::Version:
        return 0;
    case VexoCommand::Kind::Discover:
        FUZZ_CHECK(command.waitMs <= kMaxDiscoverWaitMs && command.ids.empty() && command.values.empty());
        break;
    case VexoCommand::Kind::Get:
        FUZZ_CHECK(command.waitMs <= 600000 && !command.ids.empty() && command.values.empty());
        for (const auto& id : command.ids)
            FUZZ_CHECK(carriedOnTheWire(id));
        break;
    case VexoCommand::Kind::Set:
        FUZZ_CHECK(!command.values.empty() && command.ids.empty());
        for (const auto& [id, value] : command.values)
            FUZZ_CHECK(carriedOnTheWire(id));
        break;
    }

    const ParsedVexoCommand again = parseVexoCommand(argumentsFor(command));
    FUZZ_CHECK(again.error.empty() && sameCommand(again.command, command));
    return 0;
}
