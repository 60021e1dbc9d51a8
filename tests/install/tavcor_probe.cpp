// A program in the wizard's folder, of the build tree or (copied there by the install test) of
// the installed product: chooses the simulated PC named on its command line in code, binds
// libtavcor the way the wizard does (by name, from its own folder), reads the adapter's settings
// or switches it to automatic addressing. Prints the result and where each of the product's
// libraries came from.

#include <link.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "netinspect/network_check.h"
#include "platform/module_loader.h"
#include "platform/system.h"

namespace {

int printProductLibrary(dl_phdr_info* info, std::size_t, void*)
{
    const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    for (const char* library : {"libostplatform.so", "libtavcor.so", "libvexo.so"})
        if (name.find(library) != std::string::npos) {
            std::error_code ec;
            std::printf("loaded %s\n", std::filesystem::weakly_canonical(name, ec).c_str());
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool switching = argc == 4 && std::strcmp(argv[3], "--switch") == 0;
    if (argc != 3 && !switching) {
        std::fprintf(stderr, "usage: tavcor_probe MACHINE ADAPTER [--switch]\n");
        return 2;
    }
    if (const auto problem = platform::machineProblem(argv[1])) {
        std::fprintf(stderr, "tavcor_probe: %s\n", problem->c_str());
        return 2;
    }
    platform::replaceCurrent(platform::openMachine(argv[1]));
    CNetworkCheck check(argv[2]);
    if (!check.bound()) {
        std::fprintf(stderr, "tavcor_probe: no libtavcor beside %s\n", platform::programDirectory().c_str());
        return 1;
    }
    bool done = false;
    if (switching) {
        const int result = check.SwitchToDhcp();
        std::printf("switch to automatic addressing: %d\n", result);
        done = result == TCPIP_SUCCESS;
    } else {
        // Only a read that succeeds tells of a usable address.
        done = check.HasUsableAddress() == 1;
        std::printf("usable address: %s\n", done ? "yes" : "no");
    }
    dl_iterate_phdr(printProductLibrary, nullptr);
    return done ? 0 : 1;
}
