#pragma once

#include "platform/shell.h"

namespace platform {

class System;

// The Linux desktop's way of opening things: documents and addresses go to the desktop's opener
// (xdg-open on PATH), started directly and not waited for; a program with parameters starts
// directly. Windows programs are not found. Failures leave errno set.
class LiveShell final : public Shell {
public:
    explicit LiveShell(System& system) : system_(system) {}
    bool run(const std::string& commandLine, const std::string& workingDirectory, WindowState window) override;
    bool open(const std::string& verb, const std::string& file, const std::string& parameters,
              const std::string& workingDirectory, WindowState window) override;
    void pressKey(std::uint16_t, std::uint16_t) override {}

private:
    System& system_;
};

}  // namespace platform
