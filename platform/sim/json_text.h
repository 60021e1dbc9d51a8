#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

// JSON text written straight from the machine's own structures, in the layout of nlohmann's
// dump with an indent of one blank per level, sorted keys, UTF-8 kept and bad bytes replaced:
// the machine file reads the same whichever way it was written.
namespace platform::sim::json_text {

void appendString(std::string& out, const std::string& text);
void appendNumber(std::string& out, unsigned long long number);

// A line break and the indentation of that level.
inline void appendNewline(std::string& out, std::size_t level)
{
    out += '\n';
    out.append(level, ' ');
}

// A value as nlohmann writes it, placed at that level.
void appendNested(std::string& out, const nlohmann::json& value, std::size_t level);

}  // namespace platform::sim::json_text
