#include "platform/shell_target.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// "https:", "mailto:": a letter, then letters, digits, "+", "-" or ".", then a colon. One letter
// before the colon is a drive.
bool hasScheme(const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

bool isLabelCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// A host name that has a path after it ("support.tarvex.example/x"): two dots at least, so that a
// folder with a dot in its name stays a folder, labels of letters, digits and hyphens, and a last
// label of letters.
bool looksLikeHost(const std::string& component)
{
    if (std::count(component.begin(), component.end(), '.') < 2)
        return false;
    std::size_t start = 0;
    std::string label;
    while (start <= component.size()) {
        const auto dot = std::min(component.find('.', start), component.size());
        label = component.substr(start, dot - start);
        if (label.empty() || !std::all_of(label.begin(), label.end(), isLabelCharacter))
            return false;
        start = dot + 1;
    }
    return std::all_of(label.begin(), label.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace

ShellTargetKind classifyShellTarget(const std::string& target)
{
    if (target.empty())
        return ShellTargetKind::Empty;
    if (hasScheme(target))
        return ShellTargetKind::Address;
    if (target[0] == '/' || target[0] == '\\' ||
        (target.size() >= 2 && std::isalpha(static_cast<unsigned char>(target[0])) && target[1] == ':'))
        return ShellTargetKind::AbsolutePath;
    const auto separator = target.find_first_of("/\\");
    const std::string first = target.substr(0, separator);
    if (startsWithNoCase(first, "www.") || startsWithNoCase(first, "ftp.") || first.find('@') != std::string::npos)
        return ShellTargetKind::Address;
    if (separator != std::string::npos && target[separator] == '/' && looksLikeHost(first))
        return ShellTargetKind::Address;
    return ShellTargetKind::RelativePath;
}

std::string withScheme(const std::string& address)
{
    if (address.empty() || hasScheme(address))
        return address;
    const std::string first = address.substr(0, address.find_first_of("/\\"));
    if (first.find('@') != std::string::npos)
        return "mailto:" + address;
    if (startsWithNoCase(address, "ftp."))
        return "ftp://" + address;
    return "http://" + address;
}

}  // namespace platform
