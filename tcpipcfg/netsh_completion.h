#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavcor {

inline constexpr const char* kAccessFailure = "Unable to access configuration";

// What netsh's output file tells about the script it was given.
enum class NetshProgress { Running, Done, AccessDenied };

// Follows netsh's output file over the looks the library takes at it. netsh echoes every line it
// carried out except the first, which opens the file, so its output is complete once it is no
// more than that line shorter than the script. A look that cannot read a file keeps the length
// an earlier look found.
class NetshCompletion {
public:
    NetshProgress look(std::optional<std::uintmax_t> scriptLength, const std::optional<std::string>& output);

private:
    std::uintmax_t scriptLength_ = 0;
    std::uintmax_t outputLength_ = 0;
};

}  // namespace tavcor
