// The simulated PC's machine file loader: machine.json, which a user or another program may have
// written.
//
// Input: the bytes of machine.json.
//
// What must hold: a file that does not load is refused with an error that names it, and a change
// to that machine is refused the same way and leaves the file as it was; a machine that loads
// writes back as its own writer and nlohmann's dump would both write it, and that text, saved and
// loaded again, is the same machine.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "fuzz_temp_dir.h"
#include "sim/machine_store.h"

namespace {

using platform::sim::MachineError;
using platform::sim::MachineState;
using platform::sim::MachineStore;

bool namesFile(const MachineError& error, const MachineStore& store)
{
    return std::string(error.what()).find(store.stateFile().string()) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempDir directory("machine");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const MachineStore store(directory.path());
    writeFile(store.stateFile(), bytes);

    std::shared_ptr<const MachineState> state;
    try {
        state = store.read();
    } catch (const MachineError& error) {
        FUZZ_CHECK(namesFile(error, store));
        bool changed = false;
        try {
            MachineStore(directory.path()).update([&changed](MachineState&) { changed = true; });
            FUZZ_CHECK(false);
        } catch (const MachineError& again) {
            FUZZ_CHECK(namesFile(again, store));
        }
        FUZZ_CHECK(!changed && readFile(store.stateFile()) == bytes);
        return 0;
    }

    const std::string text = platform::sim::machineText(*state);
    FUZZ_CHECK(text == nlohmann::json(*state).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");

    MachineStore(directory.path()).update([](MachineState&) {});
    const std::string saved = readFile(store.stateFile());
    FUZZ_CHECK(saved == text);
    const auto reloaded = MachineStore(directory.path()).read();
    FUZZ_CHECK(platform::sim::machineText(*reloaded) == text);
    FUZZ_CHECK(nlohmann::json(*reloaded) == nlohmann::json(*state));
    return 0;
}
