// The simulated PC's netsh: carries out scripts and single commands on the machine named by
// OSTSETUP_MACHINE, and writes its output file the way netsh does.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "netsh_interpreter.h"
#include "platform/atomic_file.h"
#include "project_version.h"
#include "sim/machine_store.h"
#include "sim/stand_in_options.h"

namespace {

std::optional<std::string> readScript(const std::string& name)
{
    // A script named with the other platform's separators is found too.
    for (const auto& candidate : {name, [&] {
             std::string slashed = name;
             for (auto& c : slashed)
                 if (c == '\\')
                     c = '/';
             return slashed;
         }()}) {
        std::ifstream in(candidate, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    return std::nullopt;
}

const char* const kUsage = "usage: netsh exec SCRIPT\n"
                           "       netsh interface ip set|add|delete address|dns|wins ...\n"
                           "       netsh firewall add|delete allowedprogram ...\n"
                           "Works on the simulated PC named by OSTSETUP_MACHINE.\n";

int usage()
{
    std::cerr << kUsage;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = platform::sim::answerStandInOption(argc, argv, "netsh", kUsage, PROJECT_VERSION_TEXT))
        return *answered;
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    if (machine == nullptr || *machine == '\0') {
        std::cerr << "netsh: OSTSETUP_MACHINE does not name a simulated PC; nothing done\n";
        return 1;
    }
    if (argc < 2)
        return usage();
    std::vector<std::string> words(argv + 1, argv + argc);

    std::string script;
    bool fromFile = false;
    if (words[0] == "exec" || words[0] == "-f") {
        if (words.size() < 2)
            return usage();
        // An unquoted file name with blanks arrives in pieces.
        std::string file = words[1];
        for (std::size_t i = 2; i < words.size(); ++i)
            file += " " + words[i];
        const auto text = readScript(file);
        if (!text) {
            std::cerr << "The script file " << file << " cannot be opened.\n";
            return 1;
        }
        script = *text;
        fromFile = true;
    } else {
        for (const auto& word : words)
            script += (script.empty() ? "" : " ") + (word.find(' ') != std::string::npos ? "\"" + word + "\"" : word);
    }

    platform::sim::MachineStore store(machine);
    netsh::ScriptRun run;
    unsigned delayMs = 0;
    try {
        store.update([&](platform::sim::MachineState& state) {
            run = netsh::runScript(state, script);
            delayMs = state.switches.netshOutputDelayMs;
        });
    } catch (const std::exception& e) {
        std::cerr << "netsh: " << e.what() << '\n';
        return 1;
    }
    std::cout << run.output << std::flush;
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (fromFile && !run.outputFileName.empty() &&
        platform::writeFileAtomically(std::filesystem::absolute(run.outputFileName), run.output)) {
        std::cerr << "netsh: the output file " << run.outputFileName << " cannot be written\n";
        return 1;
    }
    return run.failed ? 1 : 0;
}
