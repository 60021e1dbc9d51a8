#include <QApplication>
#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "linux/live_system.h"
#include "linux/network_manager.h"
#include "app/wizard_app.h"
#include "logic/answer_file.h"
#include "logic/road_end.h"
#include "pages/page_factory.h"
#include "platform/system.h"
#include "project_version.h"
#include "unattended/answering_user.h"

namespace {

const char* const kUsage = R"(Usage: ostsetup [--machine DIR] [/pageN]
       ostsetup [--machine DIR] --answers FILE [--screenshots DIR]

The setup wizard of the TRX-510 home router: sets up the router and this PC's connection to it.

  /pageN            open page N (1 to 20) instead of the start page
  --machine DIR     work on the simulated Windows PC kept in DIR (made with simpc) instead of this
                    PC; OSTSETUP_MACHINE=DIR does the same
  --answers FILE    walk the wizard unattended with the answers in FILE (an INI file, see
                    docs/answers.md): the same pages, checks and messages as a person at the
                    keyboard. One line per page and router exchange goes to the terminal; a
                    message that would wait for a person ends the run (its text on stderr).
                    Runs in a window when there is a display, otherwise off screen.
  --screenshots DIR with --answers: a picture of every page as it is left, and of every message
  --help            show this text
  --version         show the version

Qt's own options (-platform offscreen, ...) are taken too. Without a display,
OSTSETUP_SCREENSHOTS=DIR writes a picture of every page into DIR and ends the program.

Exit codes of an unattended run:
)";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "ostsetup: %s (see ostsetup --help)\n", message.c_str());
    return 2;
}

void printUsage()
{
    std::fputs(kUsage, stdout);
    for (const RoadEndRow& row : roadEnds())
        std::printf("  %d  %s\n", static_cast<int>(row.end), row.meaning);
}

// The answers of the file, or the exit code of a file that cannot be used.
std::variant<answers::Answers, int> readAnswers(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ostsetup: cannot read the answer file %s: %s\n", path.c_str(), std::strerror(errno));
        return static_cast<int>(RoadEnd::BadAnswers);
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        std::fprintf(stderr, "ostsetup: warning: other users can read %s, which holds passwords (chmod 600 %s)\n",
                     path.c_str(), path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    auto read = answers::read(text.str());
    if (const auto* problem = std::get_if<answers::Problem>(&read)) {
        if (problem->line > 0)
            std::fprintf(stderr, "ostsetup: %s:%d: %s\n", path.c_str(), problem->line, problem->message.c_str());
        else
            std::fprintf(stderr, "ostsetup: %s: %s\n", path.c_str(), problem->message.c_str());
        std::fprintf(stderr, "ostsetup: nothing was sent to the router\n");
        return static_cast<int>(RoadEnd::BadAnswers);
    }
    return std::get<answers::Answers>(std::move(read));
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv)
{
    // Answered before Qt starts, so that they need no display.
    std::vector<char*> remaining{argv[0]};
    std::string machine;
    std::optional<std::string> answerFile;
    std::string pictures;
    bool pageGiven = false;
    bool platformGiven = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--help" || argument == "-h") {
            printUsage();
            return 0;
        }
        if (argument == "--version") {
            std::printf("ostsetup %s\n", PROJECT_VERSION_TEXT);
            return 0;
        }
        if (argument == "--machine" || argument.rfind("--machine=", 0) == 0) {
            if (argument == "--machine" && k + 1 >= argc)
                return usageError("--machine needs the folder of a simulated PC");
            machine = argument == "--machine" ? argv[++k] : argument.substr(10);
            if (const auto problem = platform::machineProblem(machine))
                return usageError("--machine " + machine + " is no simulated PC: " + *problem);
            continue;
        }
        if (argument == "--answers" || argument == "--screenshots") {
            if (k + 1 >= argc)
                return usageError(argument + (argument == "--answers" ? " needs a file" : " needs a folder"));
            (argument == "--answers" ? answerFile.emplace() : pictures) = argv[++k];
            continue;
        }
        if (argument.size() > 5 && argument.rfind("/page", 0) == 0)
            pageGiven = true;
        if (argument == "-platform" || argument.rfind("-platform=", 0) == 0)
            platformGiven = true;
        remaining.push_back(argv[k]);
    }
    if (!pictures.empty() && !answerFile)
        return usageError("--screenshots goes with --answers");
    std::optional<answers::Answers> answers;
    if (answerFile) {
        if (pageGiven)
            return usageError("an unattended run starts on the start page: leave out /pageN");
        if (!qEnvironmentVariableIsEmpty("OSTSETUP_SCREENSHOTS"))
            return usageError("OSTSETUP_SCREENSHOTS and --answers do not go together; use --screenshots");
        auto read = readAnswers(*answerFile);
        if (const int* code = std::get_if<int>(&read))
            return *code;
        answers = std::get<answers::Answers>(std::move(read));
        if (!pictures.empty() && !QDir().mkpath(QString::fromStdString(pictures)))
            return usageError("cannot make the picture folder " + pictures);
        if (!platformGiven && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The variable is held to the option's rules: a machine that cannot be read is no PC to set up.
    if (const char* variable = std::getenv("OSTSETUP_MACHINE"); machine.empty() && variable != nullptr && *variable != '\0') {
        machine = variable;
        if (const auto problem = platform::machineProblem(machine))
            return usageError("OSTSETUP_MACHINE=" + machine + " is no simulated PC: " + *problem);
    }
    // Chosen before anything asks for the platform, so that every library sees this machine.
    if (!machine.empty())
        platform::replaceCurrent(platform::openMachine(machine));
    else
        platform::replaceCurrent(std::make_unique<platform::LiveSystem>(std::make_unique<platform::nm::Service>()));

    int remainingCount = static_cast<int>(remaining.size());
    remaining.push_back(nullptr);
    QApplication application(remainingCount, remaining.data());
    CWizardApp app;
    app.pageFactory = createWizardPage;
    // Pictures are taken with nobody to close a message box: a refusal is told on stderr.
    if (!qEnvironmentVariableIsEmpty("OSTSETUP_SCREENSHOTS"))
        app.messageBox = [](const QString& message) { std::fprintf(stderr, "ostsetup: %s\n", qPrintable(message)); };

    std::unique_ptr<CAnsweringUser> user;
    FILE* terminal = stdout;
    if (answers) {
        // The libraries write diagnostics on standard output, where a window program's output
        // is seen by nobody; the terminal gets the road alone.
        const int road = ::dup(STDOUT_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (road >= 0 && nowhere >= 0) {
            std::fflush(stdout);
            ::dup2(nowhere, STDOUT_FILENO);
            if (FILE* stream = ::fdopen(road, "w"))
                terminal = stream;
        }
        if (nowhere >= 0)
            ::close(nowhere);
        std::setvbuf(terminal, nullptr, _IOLBF, 0);
        std::fprintf(terminal, "ostsetup: unattended run with the answers of %s\n", answerFile->c_str());
        CAnsweringUser::Output output;
        output.progress = [terminal](const std::string& line) { std::fprintf(terminal, "%s\n", line.c_str()); };
        output.problem = [](const std::string& line) { std::fprintf(stderr, "ostsetup: %s\n", line.c_str()); };
        user = std::make_unique<CAnsweringUser>(std::move(*answers), QString::fromStdString(pictures), output);
        app.messageBox = [&user](const QString& message) {
            std::fprintf(stderr, "ostsetup: %s\n", qPrintable(message));
            user->messageShown(message);
        };
        app.frameOpened = [&user](CWizardDlg& frame) { user->attach(frame); };
    }
    app.InitInstance(QApplication::arguments().mid(1));
    if (!user)
        return app.refused() ? 1 : 0;

    if (app.startUpResult() == CWizardApp::StartUp::SecondInstance)
        std::fprintf(stderr, "ostsetup: another ostsetup is running on this PC\n");
    if (app.startUpResult() != CWizardApp::StartUp::Run)
        return static_cast<int>(RoadEnd::NotRun);
    if (!pictures.empty())
        std::fprintf(terminal, "ostsetup: %d pictures in %s\n", user->picturesTaken(), pictures.c_str());
    return static_cast<int>(user->end());
}
