#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

// The arguments of a Windows command line: blanks separate them, double quotes group blanks
// into one, and a backslash before a double quote makes it literal.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Whether bytes are well-formed UTF-8 (the programs' own text) rather than code-page bytes.
bool isValidUtf8(std::string_view text);

// "C:\WINDOWS\system32\NETSH.EXE" -> "netsh", "COMMAND.COM" -> "command"
std::string programBaseName(const std::string& program);

}  // namespace platform::sim
