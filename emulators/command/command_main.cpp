// The simulated PC's command interpreter: "command /C ipconfig [/all] [>FILE]" reports the
// TCP/IP settings of the machine named by OSTSETUP_MACHINE; nothing else is carried out.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ipconfig_report.h"
#include "platform/atomic_file.h"
#include "sim/command_line.h"
#include "project_version.h"
#include "sim/machine_store.h"
#include "sim/stand_in_options.h"

namespace {

// Strips spaces and tabs from both ends; text made only of blanks gives an empty string, so a bare
// trailing ">" leaves no target and the report goes to standard output.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    // When answerStandInOption answers the arguments itself, given the usage text and version, its
    // exit code ends the run before any machine is looked at.
    if (const auto answered = platform::sim::answerStandInOption(
            argc, argv, "command",
            "usage: command /C ipconfig [/all] [>FILE]\nReports the TCP/IP settings of the simulated PC named by "
            "OSTSETUP_MACHINE.\n",
            PROJECT_VERSION_TEXT))
        return *answered;
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    if (machine == nullptr || *machine == '\0') {
        std::cerr << "command: OSTSETUP_MACHINE does not name a simulated PC; nothing done\n";
        return 1;
    }
    // The arguments are joined into one line so that a redirection is found whether or not it is
    // split from its file name, as in ">ip.txt" or "> ip.txt".
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (line.empty() ? "" : " ") + std::string(argv[i]);
    // Everything after the first '>' is the output file, and only the words before it form the
    // command; for example "/C ipconfig /all >ip.txt" gives the target "ip.txt" and the words /C,
    // ipconfig, /all.
    const auto redirect = line.find('>');
    const std::string target = redirect == std::string::npos ? "" : trim(line.substr(redirect + 1));
    const auto words = platform::sim::splitCommandLine(line.substr(0, redirect));
    // The program word is compared by its base name, and /C is accepted in either case; any other
    // command line is refused with exit code 1.
    if (words.size() < 2 || (words[0] != "/C" && words[0] != "/c") || platform::sim::programBaseName(words[1]) != "ipconfig") {
        std::cerr << "command: only \"/C ipconfig [/all] [>FILE]\" is carried out here\n";
        return 1;
    }
    // Only the third word is checked for /all, in these two spellings; anything else there gives
    // the short report.
    const bool all = words.size() > 2 && (words[2] == "/all" || words[2] == "/ALL");
    std::string report;
    try {
        report = command::ipconfigReport(*platform::sim::MachineStore(machine).read(), all);
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "command: " << e.what() << '\n';
        return 1;
    }
    if (target.empty()) {
        std::cout << report;
        return 0;
    }
    // A named target is written through writeFileAtomically; a returned error code means the file
    // was not written, and the run ends with exit code 1.
    if (const auto error = platform::writeFileAtomically(target, report)) {
        std::cerr << "command: " << target << " cannot be written: " << error.message() << "\n";
        return 1;
    }
    return 0;
}
