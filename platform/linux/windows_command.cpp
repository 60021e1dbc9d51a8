/*
 * Turns the argument list of a Windows command line into one the Linux PC can run, or into an
 * empty list with the reason it is skipped. Windows-style ping calls are rewritten with a count
 * and a timeout in seconds. Service commands and Windows-only programs are skipped, recognised by
 * file name, extension or path form, and everything else passes through unchanged.
 */
#include "linux/windows_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {

namespace {

std::string lower(std::string text)
{
    // Casting through unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept.
std::string fileOf(const std::string& program) { return lower(program.substr(program.find_last_of("\\/") + 1)); }

bool isNumber(const std::string& text, unsigned& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Accepts only a whole run of digits that fits unsigned: "12" passes, while "12x", "-1" and ""
    // fail.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

LinuxCommand skip(const std::vector<std::string>& arguments, const std::string& why)
{
    std::string line;
    for (const auto& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    // For {"net", "start", "x"} the reason reads "net start x" in quotes, then "is not run:" and
    // why.
    return {{}, "\"" + line + "\" is not run: " + why};
}

// Windows' ping: HOST with -n COUNT and -w TIMEOUT_MS, in any order. Linux's: -c and -W seconds.
LinuxCommand ping(const std::vector<std::string>& arguments)
{
    std::string host;
    unsigned count = 4, timeoutMs = 4000;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string option = lower(arguments[i]);
        // An option with no value after it falls to the last branch and skips the whole command;
        // so does a second bare word.
        if ((option == "-n" || option == "-w") && i + 1 < arguments.size()) {
            unsigned value = 0;
            if (!isNumber(arguments[++i], value))
                return skip(arguments, "it has an option this PC's ping does not know");
            (option == "-n" ? count : timeoutMs) = value;
        } else if (!option.empty() && option[0] != '-' && host.empty()) {
            host = arguments[i];
        } else {
            return skip(arguments, "it has an option this PC's ping does not know");
        }
    }
    // A count of 0 is refused together with a missing host.
    if (host.empty() || count == 0)
        return skip(arguments, "it names no host to ping");
    // Rounds the millisecond timeout up to whole seconds, with a minimum of 1: 4000 gives 4, 1500
    // gives 2 and 0 gives 1.
    const unsigned seconds = std::max(1u, (timeoutMs + 999) / 1000);
    return {{"ping", "-c", std::to_string(count), "-W", std::to_string(seconds), "-q", host}, {}};
}

}  // namespace

LinuxCommand linuxCommandFor(const std::vector<std::string>& arguments)
{
    // An empty command line gives an empty argument list and an empty reason.
    if (arguments.empty())
        return {};
    const std::string& program = arguments.front();
    const std::string file = fileOf(program);
    // A ping that already carries -c is taken as Linux's own and runs unchanged.
    if (file == "ping" && std::find(arguments.begin() + 1, arguments.end(), "-c") == arguments.end())
        return ping(arguments);
    if (file == "net" || file == "net1")
        return skip(arguments, "Windows services do not exist here; the desktop starts its own");
    const auto extension = file.size() > 4 ? file.substr(file.size() - 4) : std::string();
    // A backslash anywhere or a drive letter such as "C:" marks a Windows path. A file name of
    // four characters or fewer has no extension here, so "cmd" is matched by name.
    if (program.find('\\') != std::string::npos || (program.size() > 1 && program[1] == ':') ||
        extension == ".exe" || extension == ".com" || extension == ".bat" || extension == ".cmd" || file == "command" ||
        file == "cmd" || file == "ipconfig" || file == "netsh")
        return skip(arguments, "it is a Windows program");
    return {arguments, {}};
}

}  // namespace platform
