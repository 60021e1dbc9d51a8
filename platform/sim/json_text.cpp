/*
 * Writes JSON strings, numbers, line breaks and nested values into the caller's string through put
 * and append, growing the string ahead of the write position. Printable ASCII without quotes or
 * backslashes is copied as it is, and other ASCII is escaped here. Any byte above 0x7F hands the
 * whole string to nlohmann::json, so that the replacement of bad UTF-8 matches its dump.
 */
#include "json_text.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace platform::sim {

void JsonText::string(std::string_view text)
{
    const auto special = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\';
    };
    // The fast path covers text with no control character, quote, backslash or byte above 0x7F.
    auto next = std::find_if(text.begin(), text.end(), special);
    if (next == text.end()) {
        reserve(text.size() + 2);
        put('"');
        append(text);
        put('"');
        return;
    }
    // Text beyond ASCII goes the library's way, which also decides how bad UTF-8 is replaced.
    if (std::any_of(next, text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        append(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    static const char hex[] = "0123456789abcdef";
    put('"');
    // The plain prefix is copied in one piece before escaping starts.
    append({text.data(), static_cast<std::size_t>(next - text.begin())});
    for (; next != text.end(); ++next) {
        const char c = *next;
        switch (c) {
        case '"': append("\\\""); break;
        case '\\': append("\\\\"); break;
        case '\b': append("\\b"); break;
        case '\f': append("\\f"); break;
        case '\n': append("\\n"); break;
        case '\r': append("\\r"); break;
        case '\t': append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                append("\\u00");
                put(hex[static_cast<unsigned char>(c) >> 4]);
                put(hex[static_cast<unsigned char>(c) & 15]);
            } else {
                put(c);
            }
        }
    }
    put('"');
}

void JsonText::grow(std::size_t more)
{
    // Grows to the largest of the current capacity, double the size, or the space needed plus
    // 4096, so repeated small writes cost amortized constant time.
    target_.resize(std::max({target_.capacity(), target_.size() * 2, length_ + more + 4096}));
}

void JsonText::number(unsigned long long value)
{
    // 24 bytes hold the 20 digits of the largest unsigned long long.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    append({digits, static_cast<std::size_t>(end - digits)});
}

void JsonText::newline(std::size_t level, bool comma)
{
    // A copy of fixed length is the quickest; what goes beyond the break is overwritten later.
    static constexpr std::size_t kMostLevels = 64;
    static const std::string breaks = ",\n" + std::string(kMostLevels, ' ');
    if (level <= kMostLevels) {
        reserve(breaks.size());
        // Copies 65 bytes of ",\n" plus 64 blanks, starting at the comma or at the line break, but
        // moves length_ only past what is wanted: level 3 with a comma keeps 5 characters.
        std::memcpy(&target_[length_], breaks.data() + (comma ? 0 : 1), kMostLevels + 1);
        length_ += level + (comma ? 2 : 1);
        return;
    }
    append(comma ? ",\n" : "\n");
    // Levels above 64 take this slower path, which writes the blanks one run at a time.
    reserve(level);
    std::memset(&target_[length_], ' ', level);
    length_ += level;
}

void JsonText::nested(const nlohmann::json& value, std::size_t level)
{
    // JSON text holds no line break but those of the layout, so each gains the level's blanks.
    const std::string text = value.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        append(std::string_view(text).substr(start, end - start));
        newline(level);
    }
    append(std::string_view(text).substr(start));
}

}  // namespace platform::sim
