#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/wizard_app.h"
#include "pages/page_factory.h"
#include "platform/system.h"
#include "project_version.h"

namespace {

const char* const kUsage = R"(Usage: ostsetup [--machine DIR] [/pageN]

The setup wizard of the TRX-510 home router: sets up the router and this PC's connection to it.

  /pageN          open page N (1 to 20) instead of the start page
  --machine DIR   work on the simulated Windows PC kept in DIR (made with simpc) instead of this
                  PC; OSTSETUP_MACHINE=DIR does the same
  --help          show this text
  --version       show the version

Qt's own options (-platform offscreen, ...) are taken too. Without a display,
OSTSETUP_SCREENSHOTS=DIR writes a picture of every page into DIR and ends the program.
)";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "ostsetup: %s (see ostsetup --help)\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Answered before Qt starts, so that they need no display.
    std::vector<char*> remaining{argv[0]};
    std::string machine;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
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
        remaining.push_back(argv[k]);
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

    int remainingCount = static_cast<int>(remaining.size());
    remaining.push_back(nullptr);
    QApplication application(remainingCount, remaining.data());
    CWizardApp app;
    app.pageFactory = createWizardPage;
    // Pictures are taken with nobody to close a message box: a refusal is told on stderr.
    if (!qEnvironmentVariableIsEmpty("OSTSETUP_SCREENSHOTS"))
        app.messageBox = [](const QString& message) { std::fprintf(stderr, "ostsetup: %s\n", qPrintable(message)); };
    app.InitInstance(QApplication::arguments().mid(1));
    return app.refused() ? 1 : 0;
}
