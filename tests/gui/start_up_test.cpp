/*
 * Tests what the wizard does at start-up and shutdown on a simulated PC. WizardRun from the
 * fixture runs the app in this process, so a test can look at the commands it sends to the PC,
 * such as netsh firewall exceptions that are added once the window has painted and removed on
 * close. runToEnd starts the built program as a separate process with extra environment variables,
 * for the cases that end the process: a second instance, a machine file that cannot be read, and a
 * refused system. The remaining tests cover how the language folder, the language module and the
 * string table are chosen, and check that each language folder holds its keys and pictures.
 */
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/control_id.h"
#include "app/single_instance_lock.h"
#include "app/wizard_page.h"
#include "wizard_fixture.h"

namespace {

// Runs a program to its end with a few more environment variables; its exit code, or -1 when it
// did not end in time. Started with posix_spawn, which thread sanitizers follow, unlike the
// clone-based start of a QProcess.
int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& moreEnvironment, std::chrono::seconds limit,
             const std::string& errorFile = {})
{
    // argv starts with the program path itself. The char pointers point into these strings, so
    // neither vector may change size until the spawn.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    // The extra variables come before the inherited ones, so where both set a name, a lookup that
    // takes the first match gets the test's value.
    std::vector<std::string> environment(moreEnvironment);
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // stderr goes to a file truncated on every run, so reading it afterwards shows only this run's
    // output.
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno; any failure to start is
    // reported as -1, the same as a timeout.
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argp.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls every 20 ms without blocking. Past the deadline the child is killed and then reaped
    // with a blocking waitpid, so no zombie is left behind.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal also gives -1, so only a normal exit yields its code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each entry becomes "path name", sorted so the comparison does not depend on the order the PC
// lists them in.
std::vector<std::string> allowedPrograms(const SimulatedPc& pc)
{
    std::vector<std::string> programs;
    for (const auto& allowed : pc.state().allowedPrograms)
        programs.push_back(allowed.program + " " + allowed.name);
    std::sort(programs.begin(), programs.end());
    return programs;
}

TEST(StartUp, FirewallExceptionsWhileTheServiceRuns)
{
    WizardRun run;
    ASSERT_EQ(run.start(), CWizardApp::StartUp::Run);
    run.frame = run.app->createFrame();
    // Nothing is started before the window has painted: the start page does not need it.
    EXPECT_TRUE(run.pc.commands().empty());
    run.frame->show();
    const std::string program = (run.program.directory() / "ostsetup").string();
    const std::string library = (run.program.directory() / "libvexo.so.1").string();
    const std::vector<std::string> added{"netsh firewall add allowedprogram \"" + program + "\" OSTWizard Enable",
                                         "netsh firewall add allowedprogram \"" + library + "\" OSTlibrary Enable"};
    // Once it has, they start without anybody asking.
    EXPECT_TRUE(waitUntil([&] { return run.pc.commands() == added; }));
    // The commands are not waited for; the machine's netsh carries them out.
    const std::vector<std::string> both{library + " OSTlibrary", program + " OSTWizard"};
    EXPECT_TRUE(waitUntil([&] { return allowedPrograms(run.pc) == both; }));

    run.close();
    // Two adds, then on close the firewall service start and the two deletes, in that order: 5
    // commands.
    const auto commands = run.pc.commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[2], "net start SharedAccess");
    EXPECT_EQ(commands[3], "netsh firewall delete allowedprogram \"" + program + "\"");
    EXPECT_EQ(commands[4], "netsh firewall delete allowedprogram \"" + library + "\"");
    EXPECT_TRUE(waitUntil([&] { return allowedPrograms(run.pc).empty(); }));
}

// A page that talks to the router before the window has painted (a jump on the command line)
// still finds the exceptions in place.
TEST(StartUp, FirewallExceptionsBeforeTheRouterIsTalkedTo)
{
    WizardRun run;
    ASSERT_EQ(run.start(), CWizardApp::StartUp::Run);
    run.frame = run.app->createFrame();
    // Asking for the device client before the window is shown issues both add commands at once;
    // they are counted here without waiting.
    run.app->deviceClient();
    EXPECT_EQ(run.pc.commands().size(), 2u);
}

TEST(StartUp, FirewallUntouchedWithoutARunningService)
{
    // A stopped firewall, no firewall and a 2000 profile each leave the firewall untouched, with
    // no commands and no exceptions.
    for (const auto& machine : {xpWith({{"firewall", "stopped"}}), xpWith({{"firewall", "none"}}), profile("2000")}) {
        WizardRun run(machine);
        run.open();
        run.close();
        EXPECT_TRUE(run.pc.commands().empty()) << machine.dump();
        EXPECT_TRUE(run.pc.state().allowedPrograms.empty());
    }
}

TEST(StartUp, VistaUsesItsOwnFirewallService)
{
    WizardRun run(profile("vista"));
    run.open();
    run.close();
    const auto commands = run.pc.commands();
    ASSERT_EQ(commands.size(), 5u);
    // On this profile the service started on close is MpsSvc, in the same place SharedAccess takes
    // on XP.
    EXPECT_EQ(commands[2], "net start MpsSvc");
}

TEST(StartUp, Windows98IsRefusedWithItsMessage)
{
    WizardRun run(profile("98"));
    EXPECT_EQ(run.start(), CWizardApp::StartUp::Refused);
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("The program didn't support this Operation System!")});
    // An empty PC log shows that the refusal happened before anything on the PC was touched.
    EXPECT_TRUE(run.pc.log().empty());
}

// A second copy on the same PC ends at once, shows nothing and changes nothing.
TEST(StartUp, SecondInstanceEndsSilently)
{
    WizardRun run;
    run.open();
    const auto before = run.pc.log().size();

    // The first variables found win, so the machine given here is the one the copy uses.
    EXPECT_EQ(runToEnd(OSTSETUP_PROGRAM, {"/page3"},
                       {"OSTSETUP_MACHINE=" + run.pc.directory().string(), "QT_QPA_PLATFORM=offscreen"},
                       std::chrono::seconds(15)),
              0);
    EXPECT_EQ(run.pc.log().size(), before);

    run.close();  // the lock goes with the first copy
    // Once the first copy has closed, a lock under the program's title can be taken again.
    SingleInstanceLock lock(QString::fromLatin1(CWizardApp::kTitle));
    EXPECT_TRUE(lock.acquire());
}

// A simulated PC that cannot be read is named with its file, through the option or the variable,
// in a window or while taking pictures: the program ends with an error instead of setting up a
// PC it does not know, and never waits for a click nobody can give.
TEST(StartUp, MachineThatCannotBeReadIsNamedAndTheProgramEnds)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::filesystem::path root = scratch.path().toStdString();
    const auto missing = root / "no-such-pc";
    const auto damaged = root / "damaged";
    const auto wrongShape = root / "wrong-shape";
    // damaged holds JSON cut off in the middle and wrongShape holds valid JSON of the wrong shape;
    // missing is never created.
    for (const auto& [folder, text] : {std::pair{damaged, "{\"os\": {\"platformId\": 2,"}, std::pair{wrongShape, "[1, 2]"}}) {
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "machine.json") << text;
    }
    const std::string pictures = (root / "pictures").string();
    const std::string errors = (root / "stderr.txt").string();
    // 3 folders × option or variable × with or without pictures give 12 runs. Each must end on its
    // own with a non-zero code, name the machine.json path on stderr and not show the refusal
    // message.
    for (const auto& folder : {missing, damaged, wrongShape}) {
        const std::string file = (folder / "machine.json").string();
        for (const bool option : {true, false}) {
            for (const bool picturesMode : {false, true}) {
                std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
                std::vector<std::string> arguments;
                if (option)
                    arguments = {"--machine", folder.string()};
                else
                    environment.push_back("OSTSETUP_MACHINE=" + folder.string());
                if (picturesMode)
                    environment.push_back("OSTSETUP_SCREENSHOTS=" + pictures);
                const std::string where = file + (option ? " by option" : " by variable") + (picturesMode ? ", pictures" : "");
                const int code = runToEnd(OSTSETUP_PROGRAM, arguments, environment, std::chrono::seconds(15), errors);
                EXPECT_NE(code, -1) << where << ": did not end";
                EXPECT_NE(code, 0) << where;
                std::stringstream told;
                told << std::ifstream(errors).rdbuf();
                EXPECT_NE(told.str().find(file), std::string::npos) << where << ": " << told.str();
                EXPECT_EQ(told.str().find("Operation System"), std::string::npos) << where;
            }
        }
    }
    // Failing on a missing machine must not create its folder, nor the pictures folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(pictures));
}

// Taking pictures on a PC the program refuses: the reason goes to stderr and the program ends.
TEST(StartUp, RefusalWhileTakingPicturesIsToldAndEnds)
{
    SimulatedPc pc(profile("98"));
    QTemporaryDir scratch;
    const std::string errors = (scratch.path() + QStringLiteral("/stderr.txt")).toStdString();
    // No machine is given on the command line. Exit code 1 and the refusal text on stderr are
    // expected, with no dialog to wait for.
    EXPECT_EQ(runToEnd(OSTSETUP_PROGRAM, {},
                       {"QT_QPA_PLATFORM=offscreen", "OSTSETUP_SCREENSHOTS=" + scratch.path().toStdString() + "/pictures"},
                       std::chrono::seconds(15), errors),
              1);
    std::stringstream told;
    told << std::ifstream(errors).rdbuf();
    EXPECT_NE(told.str().find("The program didn't support this Operation System!"), std::string::npos) << told.str();
}

TEST(StartUp, SystemLanguagePicksTheFolder)
{
    struct Case {
        int language;
        const char* folder;
        const char* passwordLabel;
    };
    // 1031, 1036 and 2052 pick their own folders, and 1041 is expected to end in US; the password
    // label checks that the texts come from that folder.
    for (const auto& c : {Case{1031, "DE", "Kennwort:"}, Case{1041, "US", "Password:"}, Case{1036, "FR", "Mot de passe :"},
                          Case{2052, "CN", "密码："}}) {
        WizardRun run(xpWith({{"language", c.language}}));
        ASSERT_EQ(run.start(), CWizardApp::StartUp::Run);
        EXPECT_TRUE(run.app->languageDirectory.endsWith(QStringLiteral("Resource/") + QString::fromLatin1(c.folder)))
            << c.language << " " << run.app->languageDirectory.toStdString();
        EXPECT_EQ(run.app->text(QStringLiteral("IDS_STRING_PASSWD")), QString::fromUtf8(c.passwordLabel)) << c.language;
    }
}

TEST(StartUp, GermanFolderWithoutLanguageModuleKeepsEnglishTemplates)
{
    WizardRun run(xpWith({{"language", 1031}}));
    // Without Lang.dll the German texts still come from the folder, while the window templates
    // stay English; index 7 in the language list is German.
    run.program.remove("Resource/DE/Lang.dll");
    CWizardDlg& frame = run.open();
    EXPECT_FALSE(run.app->languageModuleLoaded());
    EXPECT_EQ(frame.languageList()->currentIndex(), 7);  // the texts are German
    EXPECT_EQ(run.app->text(QStringLiteral("IDS_STRING_PASSWD")), QStringLiteral("Kennwort:"));
    EXPECT_EQ(findControl<QLabel>(frame.page(0), 1055)->text(), QStringLiteral("Language :"));
    // Pictures come from the German folder all the same.
    EXPECT_TRUE(run.app->imagePath(QStringLiteral("OSTBACKGROUND"), QStringLiteral("START")).contains(QStringLiteral("/DE/")));
}

TEST(StartUp, DamagedLanguageModuleLeavesTheProgramsOwnResources)
{
    WizardRun run(xpWith({{"language", 1031}}));
    // A file that cannot be loaded as a module is treated like a missing one: the templates are
    // English and the texts German.
    std::ofstream(run.program.directory() / "Resource" / "DE" / "Lang.dll", std::ios::trunc) << "MZ not a bundle";
    CWizardDlg& frame = run.open();
    EXPECT_FALSE(run.app->languageModuleLoaded());
    EXPECT_EQ(findControl<QLabel>(frame.page(0), 1055)->text(), QStringLiteral("Language :"));
    EXPECT_EQ(run.app->text(QStringLiteral("IDS_STRING_PASSWD")), QStringLiteral("Kennwort:"));
}

TEST(StartUp, LanguageModuleWithoutSettingsFileTakesTextsFromEnglish)
{
    WizardRun run(xpWith({{"language", 1031}}));
    // Without the German text file, the texts and the folder come from US, while the templates at
    // start-up still come from the German module.
    run.program.remove("Resource/DE/VIVEVI.DAT");
    CWizardDlg& frame = run.open();
    EXPECT_TRUE(run.app->languageDirectory.endsWith(QStringLiteral("Resource/US")));
    EXPECT_EQ(run.app->text(QStringLiteral("IDS_STRING_PASSWD")), QStringLiteral("Password:"));
    // At start-up the templates still come from the German module...
    EXPECT_TRUE(run.app->usesLanguageModule());
    EXPECT_EQ(findControl<QLabel>(frame.page(0), 1055)->text(), QStringLiteral("Sprache :"));

    // ...while a switch to that language falls back to the program's own resources.
    run.app->switchLanguage(QStringLiteral("DE"));
    EXPECT_FALSE(run.app->usesLanguageModule());
    EXPECT_EQ(run.app->languageIndex, 0);
    EXPECT_TRUE(run.app->languageDirectory.endsWith(QStringLiteral("Resource/US")));
    std::unique_ptr<QWidget> form(run.app->loadTemplate(129, nullptr));
    EXPECT_EQ(findControl<QLabel>(form.get(), 1055)->text(), QStringLiteral("Language :"));
}

TEST(StartUp, TextLookupAndStringTable)
{
    WizardRun run;
    ASSERT_EQ(run.start(), CWizardApp::StartUp::Run);
    QString out;
    // An escaped \n in the file comes back as a real line break. A missing key still returns true,
    // with empty text.
    EXPECT_TRUE(run.app->lookup(QStringLiteral("OSTSTRING"), QStringLiteral("IDS_STRING_NO_ADAPTER"), out));
    EXPECT_TRUE(out.contains(QLatin1Char('\n'))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("\\n")));
    EXPECT_TRUE(run.app->lookup(QStringLiteral("OSTSTRING"), QStringLiteral("NO_SUCH_KEY"), out));
    EXPECT_TRUE(out.isEmpty());
    // A missing picture key names the folder only, and the control stays without it.
    EXPECT_EQ(run.app->imagePath(QStringLiteral("BUTTON"), QStringLiteral("NO_SUCH_KEY")), run.app->languageDirectory + QLatin1Char('/'));

    // Entries 1 and 26 of the string table are filled, and 27 is expected to be empty.
    EXPECT_EQ(run.app->loadString(1), QStringLiteral("No Ethernet Adapter be found!\nPlease check your network connections."));
    EXPECT_EQ(run.app->loadString(26), QStringLiteral("The WAN Port didn't connected. Please check your wire is connected correctly."));
    EXPECT_TRUE(run.app->loadString(27).isEmpty());
}

TEST(StartUp, EveryKeyOfTheLanguageFoldersIsThere)
{
    const char* keys[] = {"IDS_STRING_PASSWD", "IDS_STRING_FORGET_PASSWD", "IDS_STRING_SUPPORT_HTTP",
                          "IDS_STRING_NO_ADAPTER", "IDS_STRING_CABLE_ERROR", "IDS_STRING_NO_DEVICE"};
    for (const char* code : {"US", "DE"}) {
        // Both the US and DE files must hold every listed key with a non-empty value.
        const CProfileFile file(std::filesystem::path(OSTSETUP_CONTENT_DIR) / "Resource" / code / "VIVEVI.DAT");
        for (const char* key : keys) {
            QString value;
            EXPECT_GT(file.readText(QStringLiteral("OSTSTRING"), QString::fromLatin1(key), {}, value), 0) << code << " " << key;
        }
        // The two sections' keys are joined, so a key is looked up in OSTBACKGROUND first and then
        // in BUTTON, and the file it names must exist in that language's folder.
        for (const QString& key : file.keys(QStringLiteral("OSTBACKGROUND")) + file.keys(QStringLiteral("BUTTON"))) {
            QString name;
            file.readText(QStringLiteral("OSTBACKGROUND"), key, {}, name);
            if (name.isEmpty())
                file.readText(QStringLiteral("BUTTON"), key, {}, name);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(OSTSETUP_CONTENT_DIR) / "Resource" / code / name.toStdString()))
                << code << " " << key.toStdString();
        }
    }
}

}  // namespace
