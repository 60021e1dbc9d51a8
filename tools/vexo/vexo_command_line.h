#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What one run of `vexo` is asked to do.
struct VexoCommand {
    enum class Kind { Help, Version, Discover, Get, Set };

    Kind kind = Kind::Help;
    bool json = false;
    bool lan = false;         // allowed to broadcast outside a network namespace
    std::string adapter;      // send from this adapter; empty: any; kAllAdapters: each wired one
    std::array<std::uint8_t, 6> mac{};
    std::string password;     // empty: the factory default
    unsigned waitMs = 5000;   // how long a get waits for its answer, or a discover for answers
    std::vector<std::string> ids;                             // get
    std::vector<std::pair<std::string, std::string>> values;  // set
};

// The adapter "name" that asks a discovery to go out on every wired adapter.
inline constexpr const char* kAllAdapters = "all";

struct ParsedVexoCommand {
    VexoCommand command;
    std::string error;  // a usage error, or empty
};

ParsedVexoCommand parseVexoCommand(const std::vector<std::string>& arguments);

// A dotted attribute ID: at most 255 numbers from 0 to 255 separated by single dots.
bool isAttributeId(const std::string& text);

// The one line for a usage error: the error, then where the help is.
std::string vexoUsageLine(const std::string& error);

// The longest discovery window: the device client asks the library to end a discovery after
// 50 s, so answers after that are never reported.
inline constexpr unsigned kMaxDiscoverWaitMs = 50000;

// One attribute of a get's answer: no value when the answer left it out.
struct AnsweredAttribute {
    std::string id;
    std::optional<std::string> value;
    bool operator==(const AnsweredAttribute&) const = default;
};

extern const char* const kVexoUsage;
