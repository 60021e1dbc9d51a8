#pragma once

#include <string>
#include <vector>

namespace platform {

// What a Windows command line that the wizard starts means on the live Linux PC: another command
// line, or nothing, with the reason it is left out.
struct LinuxCommand {
    std::vector<std::string> arguments;  // empty when the command is skipped
    std::string skipped;                 // why, when it is
};

// "ping HOST -n COUNT [-w MS]" becomes Linux's ping with a count and a deadline; "net start" and
// "net stop" are skipped (the desktop's services are its own to start); netsh is left to the
// caller (the product's own netsh); other Windows programs (a Windows path or extension, cmd,
// command, ipconfig) are skipped. Anything else runs as it is.
LinuxCommand linuxCommandFor(const std::vector<std::string>& arguments);

}  // namespace platform
