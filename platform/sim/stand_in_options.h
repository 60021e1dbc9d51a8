#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

namespace platform::sim {

// A stand-in's --help and --version, answered before it looks for its machine: the exit code when
// the one argument asked for either.
inline std::optional<int> answerStandInOption(int argc, char** argv, const char* name, const char* usage,
                                              const char* version)
{
    if (argc != 2)
        return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, version);
        return 0;
    }
    return std::nullopt;
}

}  // namespace platform::sim
