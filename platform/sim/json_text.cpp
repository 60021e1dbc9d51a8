#include "json_text.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace platform::sim::json_text {

void appendString(std::string& out, const std::string& text)
{
    // Text beyond ASCII goes the library's way, which also decides how bad UTF-8 is replaced.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[static_cast<unsigned char>(c) & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, unsigned long long number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void appendNested(std::string& out, const nlohmann::json& value, std::size_t level)
{
    // JSON text holds no line break but those of the layout, so each gains the level's blanks.
    const std::string text = value.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out.append(level, ' ');
    }
}

}  // namespace platform::sim::json_text
