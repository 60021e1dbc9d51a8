#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Starts program directly, never through a shell, and does not wait for it: arguments are its
// whole argument vector (the name it is started under first), workingDirectory its folder (this
// process's when empty), environment its variables ("NAME=value"). Standard input is /dev/null,
// standard output and error go to outputFile (/dev/null when empty). Nothing is left to reap.
// Returns 0 once it runs, else the error number of what failed (a program that cannot be executed
// or a folder that cannot be entered included).
int startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory, const std::vector<std::string>& environment,
                  const std::string& outputFile);

// This process's environment, for startDetached.
std::vector<std::string> currentEnvironment();

// The executable file that a program name stands for: a name with a slash as it is, else the
// first match in the folders of PATH. Empty when there is none.
std::filesystem::path findExecutable(const std::string& name);

}  // namespace platform
