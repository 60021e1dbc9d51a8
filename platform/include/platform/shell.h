#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class WindowState {
    Hidden,
    Shown,
};

// Starting programs, documents and addresses, and synthetic input.
class Shell {
public:
    virtual ~Shell() = default;

    // Starts a command line without waiting for it, in workingDirectory (the current
    // directory when empty). False when it could not be started.
    virtual bool run(const std::string& commandLine, const std::string& workingDirectory, WindowState window) = 0;

    // Opens a file, program or address the way the desktop would. False when nothing was opened.
    virtual bool open(const std::string& verb, const std::string& file, const std::string& parameters,
                      const std::string& workingDirectory, WindowState window) = 0;

    // One press and release of a key.
    virtual void pressKey(std::uint16_t virtualKey, std::uint16_t scanCode) = 0;
};

}  // namespace platform
