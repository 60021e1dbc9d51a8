#pragma once

#include <string>

namespace platform {

// What a target given to Shell::open names, judged from its text alone.
enum class ShellTargetKind {
    Empty,
    Address,       // a scheme ("https:", "mailto:") or a bare host ("www.tarvex.example/x", "help@tarvex.example")
    AbsolutePath,  // "/x", "\x", "\\server\share", "C:\x"
    RelativePath,  // "Manual\TRX-510_Manual_en.pdf", "guide.pdf"
};
ShellTargetKind classifyShellTarget(const std::string& target);

// The address a desktop opener understands for an Address target: a bare host gets the scheme the
// Windows shell would give it ("http://www.x", "ftp://ftp.x", "mailto:a@b"); others stay as they are.
std::string withScheme(const std::string& address);

}  // namespace platform
