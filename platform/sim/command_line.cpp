/*
 * Helpers for a Windows command line: splitting it into arguments, checking that bytes are
 * well-formed UTF-8, and reducing a program path to its lower-case name without extension.
 */
#include "command_line.h"

#include <cctype>

namespace platform::sim {

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    // Tracking this apart from current.empty() lets "" produce an empty argument.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        // A backslash followed by a quote adds a literal quote; a backslash before anything else
        // is kept as it is.
        if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
            current += '"';
            inArgument = true;
            ++i;
        } else if (c == '"') {
            // A quote only toggles grouping and is itself dropped: ab"c d"e gives the one argument
            // abc de.
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives
        // 3 and 11110xxx gives 4. A stray continuation byte, or any byte from 0xF8 up, gives 0.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // Leads C0 and C1 could only start overlong two-byte forms, and leads above F4 would go
        // past U+10FFFF.
        if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2) || (length == 4 && lead > 0xF4))
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        if (length == 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // E0 followed by a byte below A0 is an overlong form; ED followed by A0 or above
            // encodes UTF-16 surrogates.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0))
                return false;
        }
        if (length == 4) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // F0 followed by a byte below 90 is overlong; F4 followed by 90 or above lies beyond
            // U+10FFFF.
            if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
                return false;
        }
        i += length;
    }
    return true;
}

std::string programBaseName(const std::string& program)
{
    const auto slash = program.find_last_of("\\/");
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only .exe and .com are cut, and only from a longer name, so a name of just ".exe" stays as
    // it is.
    if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".exe") == 0 || name.compare(name.size() - 4, 4, ".com") == 0))
        name.resize(name.size() - 4);
    return name;
}

}  // namespace platform::sim
