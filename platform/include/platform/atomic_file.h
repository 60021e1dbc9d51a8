#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// Replaces the file whole: written beside it under another name, then renamed over it, so that
// a reader sees the old file or the new one, never half of one. An error leaves no temporary
// file behind.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace platform
