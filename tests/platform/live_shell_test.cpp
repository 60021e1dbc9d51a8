/*
 * Tests how shell targets are classified and how the live Linux system opens them. ShellTarget
 * checks classifyShellTarget and withScheme against a table of strings. The LiveOpen fixture fills
 * the traps' folder with documents, calls live_.shell().open, then asks the traps which programs
 * ran and with what arguments. A test passes only if the desktop opener got exactly the expected
 * single argument. For targets that cannot be opened, open must instead return false with the
 * expected errno and leave every trap unstarted.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "host_program_traps.h"
#include "linux/live_system.h"
#include "platform/shell_target.h"

namespace {

// The desktop's opener is a stand-in first on PATH that writes down its arguments; a shell, the
// Windows programs and a Linux program are traps too, so whatever else starts is seen.
class LiveOpen : public ::testing::Test {
protected:
    // Five traps: xdg-open records its arguments; sh, bash, netsh and tool show whether a shell,
    // the Windows tool or a plain program was started instead.
    LiveOpen() : traps_({"xdg-open", "sh", "bash", "netsh", "tool"})
    {
        // The name has spaces, non-ASCII letters, a semicolon and a $(...) substitution, so it
        // reaches the opener as one argument only if nothing reparses it through a shell.
        std::ofstream(folder() / "Manual Ünïcode; $(rm -rf x).pdf") << "%PDF";
        // A subfolder lets a relative target with a slash be resolved against the directory
        // argument of open.
        std::filesystem::create_directory(folder() / "QIG");
        std::ofstream(folder() / "QIG" / "TRX-510_QIG_en.pdf") << "%PDF";
    }

    // Documents live in the same folder as the traps, so one temporary directory holds the whole
    // test.
    const std::filesystem::path& folder() const { return traps_.folder(); }

    // What the opener was started with for one open, or nothing when it was not started.
    std::vector<std::string> opened(const std::string& verb, const std::string& file, const std::string& parameters,
                                    const std::string& directory)
    {
        // Deletes the record left by an earlier open in the same test, so the arguments read next
        // belong to this call alone.
        std::filesystem::remove(folder() / "xdg-open.ran");
        // A failed open gives an empty vector, the same answer as an opener that never started.
        if (!live_.shell().open(verb, file, parameters, directory, platform::WindowState::Shown))
            return {};
        return traps_.argumentsOf("xdg-open");
    }

    HostProgramTraps traps_;
    platform::LiveSystem live_;
};

}  // namespace

TEST(ShellTarget, AddressesPathsAndRelativeFiles)
{
    using Kind = platform::ShellTargetKind;
    const struct {
        const char* target;
        Kind kind;
        const char* opened;  // what an opener is given for an address
    } cases[] = {
        {"Manual\\TRX-510_Manual_en.pdf", Kind::RelativePath, nullptr},
        {"QIG/TRX-510_QIG_en.pdf", Kind::RelativePath, nullptr},
        {"readme.txt", Kind::RelativePath, nullptr},
        {"Docs.old/x.pdf", Kind::RelativePath, nullptr},
        {"v1.2.3/x.pdf", Kind::RelativePath, nullptr},
        {"/usr/share/doc/x.pdf", Kind::AbsolutePath, nullptr},
        {"\\\\server\\share\\x.pdf", Kind::AbsolutePath, nullptr},
        {"C:\\Manual\\x.pdf", Kind::AbsolutePath, nullptr},
        {"https://www.tarvex.example/support", Kind::Address, "https://www.tarvex.example/support"},
        {"mailto:help@tarvex.example", Kind::Address, "mailto:help@tarvex.example"},
        {"www.tarvex.example/x", Kind::Address, "http://www.tarvex.example/x"},
        {"WWW.tarvex.example", Kind::Address, "http://WWW.tarvex.example"},
        {"ftp.tarvex.example/pub", Kind::Address, "ftp://ftp.tarvex.example/pub"},
        {"support.tarvex.example/trx-510", Kind::Address, "http://support.tarvex.example/trx-510"},
        {"help@tarvex.example", Kind::Address, "mailto:help@tarvex.example"},
        {"", Kind::Empty, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::classifyShellTarget(c.target), c.kind) << c.target;
        if (c.opened != nullptr) {
            EXPECT_EQ(platform::withScheme(c.target), c.opened) << c.target;
        }
    }
}

TEST_F(LiveOpen, DocumentsAndAddressesGoToTheDesktopOpenerWhole)
{
    const std::string dir = folder().string();
    const std::string odd = (folder() / "Manual Ünïcode; $(rm -rf x).pdf").string();
    EXPECT_EQ(opened("", odd, "", ""), std::vector<std::string>{odd});
    EXPECT_EQ(opened("open", "QIG/TRX-510_QIG_en.pdf", "", dir),
              std::vector<std::string>{dir + "/QIG/TRX-510_QIG_en.pdf"});
    EXPECT_EQ(opened("", "https://www.tarvex.example/support?a=1&b=2", "", ""),
              std::vector<std::string>{"https://www.tarvex.example/support?a=1&b=2"});
    EXPECT_EQ(opened("", "www.tarvex.example/x", "", ""), std::vector<std::string>{"http://www.tarvex.example/x"});
    EXPECT_EQ(opened("", "mailto:help@tarvex.example?subject=TRX 510", "", ""),
              std::vector<std::string>{"mailto:help@tarvex.example?subject=TRX 510"});
    // Apart from the opener itself, no trap may have run.
    for (const auto& name : traps_.names())
        EXPECT_TRUE(name == "xdg-open" || !traps_.ran(name)) << name << " was started";
}

// Missing files and the Windows program by name or by drive path fail with ENOENT. A document with
// the print verb or with parameters fails with EINVAL.
TEST_F(LiveOpen, WhatCannotBeOpenedFailsWithoutStartingAnything)
{
    const std::string dir = folder().string();
    const struct {
        const char* verb;
        const char* file;
        const char* parameters;
        int error;
    } cases[] = {
        {"", "", "", ENOENT},
        {"", "Manual/missing.pdf", "", ENOENT},
        {"open", "netsh.exe", "exec USER.SCP", ENOENT},
        {"", "C:\\WINDOWS\\system32\\netsh.exe", "", ENOENT},
        {"print", "QIG/TRX-510_QIG_en.pdf", "", EINVAL},
        {"", "QIG/TRX-510_QIG_en.pdf", "-x", EINVAL},
    };
    for (const auto& c : cases) {
        // errno is cleared first, so a value left by an earlier case cannot pass the check.
        errno = 0;
        EXPECT_FALSE(live_.shell().open(c.verb, c.file, c.parameters, dir, platform::WindowState::Shown)) << c.file;
        EXPECT_EQ(errno, c.error) << c.file;
    }
    // No opener on this desktop.
    std::filesystem::remove(folder() / "xdg-open");
    errno = 0;
    EXPECT_FALSE(live_.shell().open("", "https://www.tarvex.example", "", "", platform::WindowState::Shown));
    EXPECT_EQ(errno, ENOENT);
    // Here even xdg-open must not have run, since every open above failed.
    for (const auto& name : traps_.names())
        EXPECT_FALSE(traps_.ran(name)) << name << " was started";
}

// A program given parameters is started directly. Quotes group a b into one argument, and the
// semicolon stays inside c;d, so no shell split the line.
TEST_F(LiveOpen, AProgramWithParametersStartsAsItself)
{
    const std::string tool = (folder() / "tool").string();
    EXPECT_TRUE(live_.shell().open("", tool, "\"a b\" c;d", "", platform::WindowState::Hidden));
    EXPECT_EQ(traps_.argumentsOf("tool"), (std::vector<std::string>{"a b", "c;d"}));
    // The opener is bypassed entirely for a program.
    EXPECT_FALSE(traps_.ran("xdg-open"));
}
