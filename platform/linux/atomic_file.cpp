#include "platform/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace platform {

std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view content)
{
    std::filesystem::path temporary = path;
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out)
            ec = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    if (!ec)
        std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return ec;
}

}  // namespace platform
