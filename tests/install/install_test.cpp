// cmake --install into a fresh prefix gives a product that works from there alone: no variable
// of ours set, nothing found in the build tree. The build tree's wizard folder works alike.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "elf_symbols.h"

namespace fs = std::filesystem;

namespace {

// Adapter identifier handed to the probe, both for the installed product and for the build tree,
// on machines that simpc creates from the xp profile.
constexpr const char* kXpAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

// Result of one finished child process; code stays -1 when the spawn fails or the child does not
// exit normally, for example when it is killed by a signal.
struct Outcome {
    int code = -1;
    std::string output;  // standard output and error together
};

// Runs a program to its end without a shell, in an environment without our variables, the
// library path or a Qt platform, plus the given ones.
Outcome run(const fs::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& moreEnvironment = {})
{
    // posix_spawn gets argv[0] as its path and does not search PATH, so every program passed here
    // must be a path, such as "/bin/sh".
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The given variables come first and the inherited ones after them; the filter below drops
    // every inherited OSTSETUP_, library path, Qt platform and DISPLAY entry, so a given
    // QT_QPA_PLATFORM or OSTSETUP_ variable never meets an inherited one of the same name.
    std::vector<std::string> environment(moreEnvironment);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        // rfind(prefix, 0) == 0 is a starts-with test: "OSTSETUP_MACHINE=/x" is dropped, while
        // "PATH=/usr/bin" is kept.
        if (text.rfind("OSTSETUP_", 0) != 0 && text.rfind("LD_LIBRARY_PATH=", 0) != 0 &&
            text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0)
            environment.push_back(text);
    }
    // These pointers point into the strings of argv and environment, so neither vector may change
    // until the spawn is done.
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // mkstemp fills in the XXXXXX of pattern itself, so pattern then names the file that is read
    // back after the child ends.
    char pattern[] = "/tmp/install-test-output-XXXXXX";
    const int out = ::mkstemp(pattern);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one descriptor, so the output holds both streams in
    // the order the child wrote them.
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    Outcome outcome;
    pid_t child = 0;
    // If the spawn fails, the code stays -1 and the output is whatever the file holds, normally
    // nothing.
    if (::posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // WEXITSTATUS is only meaningful for a normal exit, so a child killed by a signal reports
        // -1.
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out);
    // The file is read by name only after the child has been waited for, so it holds everything
    // the child wrote.
    std::ifstream in(pattern);
    outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(pattern);
    return outcome;
}

// Each test gets a fresh temporary root with the whole build installed into root_/prefix by cmake
// --install, and the root is removed again after the test; tests keep their other scratch files
// under root_.
class InstalledProduct : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "installed-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // A fatal failure here skips the test body, so no test runs against a prefix that is only
        // partly installed.
        const auto installed = run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix().string()});
        ASSERT_EQ(installed.code, 0) << installed.output;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path prefix() const { return root_ / "prefix"; }
    fs::path bin(const std::string& name) const { return prefix() / INSTALL_BINDIR / name; }
    fs::path programFolder() const { return prefix() / INSTALL_PROGRAM_DIR; }

    fs::path root_;
};

// True when path lies inside folder once both are resolved. For example, /p/lib/x.so under /p
// gives lib/x.so, which is true, and /q/x gives ../q/x, which is false. folder itself gives "."
// and also counts as inside.
bool under(const fs::path& path, const fs::path& folder)
{
    const auto relative = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    return !relative.empty() && *relative.begin() != "..";
}

TEST_F(InstalledProduct, HoldsEveryPartAndFindsItsLibrariesRelativeToItself)
{
    const std::vector<fs::path> parts = {
        bin("ostsetup"),
        bin("trx510-emu"),
        bin("vexo"),
        bin("simpc"),
        prefix() / INSTALL_LIBDIR / "libvexo.so.1",
        prefix() / INSTALL_LIBDIR / "libostplatform.so.1",
        prefix() / INSTALL_INCLUDEDIR / "vexo.h",
        prefix() / INSTALL_LIBDIR / "pkgconfig" / "vexo.pc",
        programFolder() / "ostsetup",
        programFolder() / "libtavcor.so.1",
        programFolder() / "Resource" / "ostsetup.MLS",
        programFolder() / "Resource" / "US" / "Lang.dll",
        programFolder() / "Resource" / "US" / "VIVEVI.DAT",
        programFolder() / "Resource" / "DE" / "Lang.dll",
        programFolder() / "Resource" / "DE" / "VIVEVI.DAT",
        programFolder() / "Manual" / "TRX-510_Manual_en.pdf",
        programFolder() / "QIG" / "TRX-510_QIG_de.pdf",
        prefix() / INSTALL_STANDINS_DIR / "netsh",
        prefix() / INSTALL_STANDINS_DIR / "net",
        prefix() / INSTALL_STANDINS_DIR / "ping",
        prefix() / INSTALL_STANDINS_DIR / "command",
        prefix() / INSTALL_DATA_DIR / "machines" / "xp.json",
        prefix() / INSTALL_DATADIR / "applications" / "ostsetup.desktop",
        prefix() / INSTALL_DATADIR / "icons" / "hicolor" / "scalable" / "apps" / "ostsetup.svg",
        prefix() / INSTALL_DATADIR / "icons" / "hicolor" / "48x48" / "apps" / "ostsetup.png",
        prefix() / INSTALL_DATADIR / "metainfo" / "example.tarvex.ostsetup.metainfo.xml",
        prefix() / INSTALL_MANDIR / "man1" / "ostsetup.1.gz",
        prefix() / INSTALL_MANDIR / "man1" / "vexo.1.gz",
        prefix() / INSTALL_MANDIR / "man1" / "trx510-emu.1.gz",
        prefix() / INSTALL_MANDIR / "man1" / "simpc.1.gz",
        prefix() / INSTALL_MANDIR / "man3" / "vexo.3.gz",
        prefix() / INSTALL_WIRESHARK_PLUGIN_DIR / "vexo.lua",
    };
    // Each file of every package must exist at its install location.
    for (const auto& part : parts)
        EXPECT_TRUE(fs::exists(part)) << part;
    // The stand-ins stay off PATH, where they would hide this host's own ping and net.
    for (const char* name : {"netsh", "net", "ping", "command"})
        EXPECT_FALSE(fs::exists(bin(name))) << name;

    // Every regular ELF file in the prefix must find its libraries through a run path that starts
    // with $ORIGIN and never names the build directory. The .dll files in the language folders are
    // skipped.
    for (const auto& entry : fs::recursive_directory_iterator(prefix())) {
        if (!entry.is_regular_file() || entry.path().extension() == ".dll")
            continue;
        char magic[4] = {};
        std::ifstream(entry.path(), std::ios::binary).read(magic, sizeof magic);
        // A file shorter than four bytes leaves zeros in magic and so never matches.
        if (std::string(magic, 4) != "\x7f" "ELF")
            continue;
        const std::string runPath = testsupport::runPath(entry.path().string());
        EXPECT_EQ(runPath.rfind("$ORIGIN", 0), 0u) << entry.path() << ": " << runPath;
        EXPECT_EQ(runPath.find(BUILD_DIR), std::string::npos) << entry.path() << ": " << runPath;
    }
}

// CMake puts install rules without a component into the Unspecified component, so installing only
// that component must produce no files.
TEST_F(InstalledProduct, EveryInstalledFileBelongsToAPackage)
{
    // A rule without a component would install into none of the Debian packages.
    const fs::path stray = root_ / "unspecified";
    const auto installed = run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", stray.string(), "--component", "Unspecified"});
    ASSERT_EQ(installed.code, 0) << installed.output;
    std::vector<std::string> files;
    // The prefix may not be created at all when nothing is installed, so iterating it is guarded.
    if (fs::exists(stray))
        for (const auto& entry : fs::recursive_directory_iterator(stray))
            if (!entry.is_directory())
                files.push_back(entry.path().lexically_relative(stray).string());
    EXPECT_TRUE(files.empty()) << "installed by no component: " << testing::PrintToString(files);
}

// Each key is stored with its group header in front, as "[Desktop Entry]Exec". Blank lines and #
// lines are skipped, every other line must hold '=', and a key repeated within a group fails the
// emplace.
TEST_F(InstalledProduct, DesktopEntryStartsTheWizardWithItsIcon)
{
    std::ifstream in(prefix() / INSTALL_DATADIR / "applications" / "ostsetup.desktop");
    std::map<std::string, std::string> entry;
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            group = line;
            continue;
        }
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        EXPECT_TRUE(entry.emplace(group + line.substr(0, equals), line.substr(equals + 1)).second) << line;
    }
    const std::string main = "[Desktop Entry]";
    EXPECT_EQ(entry[main + "Type"], "Application");
    EXPECT_FALSE(entry[main + "Name"].empty());
    EXPECT_NE(entry[main + "Categories"].find("Network;"), std::string::npos);
    // The command is the Exec value up to its first space, so "ostsetup %f" gives "ostsetup", and
    // a value with no space is kept whole.
    const std::string command = entry[main + "Exec"].substr(0, entry[main + "Exec"].find(' '));
    EXPECT_TRUE(fs::exists(bin(command))) << "Exec=" << entry[main + "Exec"];
    const std::string icon = entry[main + "Icon"];
    ASSERT_FALSE(icon.empty());
    bool found = false;
    // The icon is found by stem in any size's apps folder, so
    // icons/hicolor/48x48/apps/ostsetup.png matches Icon=ostsetup.
    for (const auto& file : fs::recursive_directory_iterator(prefix() / INSTALL_DATADIR / "icons" / "hicolor"))
        found |= file.path().stem() == icon && file.path().parent_path().filename() == "apps";
    EXPECT_TRUE(found) << "no hicolor icon " << icon;
}

TEST_F(InstalledProduct, EveryProgramAnswersHelpAndVersionWithoutADisplay)
{
    const std::vector<fs::path> programs = {
        bin("ostsetup"),
        bin("trx510-emu"),
        bin("vexo"),
        bin("simpc"),
        prefix() / INSTALL_STANDINS_DIR / "netsh",
        prefix() / INSTALL_STANDINS_DIR / "net",
        prefix() / INSTALL_STANDINS_DIR / "ping",
        prefix() / INSTALL_STANDINS_DIR / "command",
    };
    for (const auto& program : programs) {
        const auto version = run(program, {"--version"});
        EXPECT_EQ(version.code, 0) << program;
        EXPECT_EQ(version.output, program.filename().string() + " " PROJECT_VERSION_TEXT "\n") << program;
        const auto help = run(program, {"--help"});
        EXPECT_EQ(help.code, 0) << program;
        std::string lower = help.output;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(lower.find("usage: " + program.filename().string()), std::string::npos) << program << help.output;
    }
}

// The C client is built only from what the installed vexo.pc gives. The rpath taken from its
// libdir lets the client run even though run drops LD_LIBRARY_PATH, -Werror turns any warning from
// the installed header into a failure, and set -e stops the script at the first failing command.
TEST_F(InstalledProduct, LibvexoBuildsWithItsPkgConfigFile)
{
    const fs::path source = root_ / "client.c";
    std::ofstream(source) << "#include <vexo.h>\n"
                             "int main(void) {\n"
                             "    const unsigned char mac[6] = {2, 0, 0x5E, 0, 0, 1};\n"
                             "    AttributeList* list = VEXO_AllocAttributeList(1, mac);\n"
                             "    const unsigned char id[3] = {11, 1, 4};\n"
                             "    int ok = list && VEXO_InsertAttributeAtTail(list, 3, id, 2, (const unsigned char*)\"ok\");\n"
                             "    VEXO_ReleaseAttributeList(list);\n"
                             "    return ok ? 0 : 1;\n"
                             "}\n";
    const fs::path script = root_ / "build.sh";
    std::ofstream(script) << "set -e\nexport PKG_CONFIG_PATH='" << (prefix() / INSTALL_LIBDIR / "pkgconfig").string()
                          << "'\ncc -Werror -o '" << (root_ / "client").string() << "' '" << source.string()
                          << "' $(pkg-config --cflags --libs vexo) -Wl,-rpath,\"$(pkg-config --variable=libdir vexo)\"\n";
    const auto built = run("/bin/sh", {script.string()});
    ASSERT_EQ(built.code, 0) << built.output;
    const auto ran = run(root_ / "client", {});
    EXPECT_EQ(ran.code, 0) << ran.output;
}

TEST_F(InstalledProduct, WizardShowsItsPagesOnASimulatedPcAndTheTavcorBesideItSwitchesTheAdapter)
{
    const fs::path machine = root_ / "pc";
    // simpc must create the machine from the installed xp profile and name that file in its
    // output.
    const auto made = run(bin("simpc"), {"create", machine.string(), "xp"});
    ASSERT_EQ(made.code, 0) << made.output;
    EXPECT_NE(made.output.find((prefix() / INSTALL_DATA_DIR / "machines" / "xp.json").string()), std::string::npos)
        << made.output;

    // A folder that holds no machine is named, and nothing starts.
    const auto refused = run(bin("ostsetup"), {"--machine", root_.string()}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.output.find((root_ / "machine.json").string()), std::string::npos) << refused.output;

    // The wizard off screen: a picture of every page from its installed language folders, and the
    // firewall exceptions of the running firewall made and removed by the installed stand-ins.
    const fs::path pictures = root_ / "pictures";
    const auto wizard = run(bin("ostsetup"), {"--machine", machine.string()},
                            {"QT_QPA_PLATFORM=offscreen", "OSTSETUP_SCREENSHOTS=" + pictures.string()});
    ASSERT_EQ(wizard.code, 0) << wizard.output;
    EXPECT_TRUE(fs::exists(pictures / "US-page00.png")) << wizard.output;
    const auto log = run(bin("simpc"), {"show", machine.string(), "log"});
    // The backslash before the quote matches the quote as it appears escaped inside the JSON log.
    const std::string added = "netsh firewall add allowedprogram \\\"" + (programFolder() / "ostsetup").string();
    EXPECT_NE(log.output.find(added), std::string::npos) << log.output;
    // No log entry may carry "standIn":false.
    EXPECT_EQ(log.output.find("\"standIn\":false"), std::string::npos) << log.output;

    // libtavcor found beside the wizard switches the adapter to automatic addressing.
    const fs::path probe = programFolder() / "install_probe";
    // The probe is copied beside the installed wizard, so it must find libtavcor in that folder
    // and not in the build tree.
    fs::copy_file(PROBE_PATH, probe);
    const auto switched = run(probe, {machine.string(), kXpAdapter, "--switch"});
    ASSERT_EQ(switched.code, 0) << switched.output;
    std::istringstream lines(switched.output);
    int libraries = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("loaded ", 0) == 0) {
            ++libraries;
            // "loaded " is seven characters long, so substr(7) is the library path, which must lie
            // inside the prefix.
            EXPECT_TRUE(under(line.substr(7), prefix())) << line;
        }
    EXPECT_EQ(libraries, 2) << switched.output;  // the platform layer and libtavcor
    const auto adapters = run(bin("simpc"), {"show", machine.string(), "adapters"});
    // The --switch run must leave the adapter in automatic addressing, as the simpc listing of
    // adapters shows.
    EXPECT_NE(adapters.output.find("dhcp on, server 192.168.1.1"), std::string::npos) << adapters.output;
    EXPECT_NE(adapters.output.find("address 192.168.1.100/255.255.255.0"), std::string::npos) << adapters.output;
}

// The probe and simpc run straight from the build tree without --switch, and the probe must load
// libtavcor.so from the canonical tavcor build folder, with none of our variables set.
TEST(BuildTree, TheWizardsFolderFindsTavcorWithoutAVariable)
{
    std::string pattern = (fs::temp_directory_path() / "build-tree-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path machine = fs::path(pattern) / "pc";
    ASSERT_EQ(run(BUILD_TREE_SIMPC_PATH, {"create", machine.string(), "xp"}).code, 0);
    const auto read = run(BUILD_TREE_PROBE_PATH, {machine.string(), kXpAdapter});
    EXPECT_EQ(read.code, 0) << read.output;
    EXPECT_NE(read.output.find("loaded " + (fs::weakly_canonical(BUILD_TREE_TAVCOR_DIR) / "libtavcor.so").string()),
              std::string::npos)
        << read.output;
    fs::remove_all(pattern);
}

}  // namespace
