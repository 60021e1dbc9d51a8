#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine_state.h"

namespace platform::sim {

// A machine file that is missing, unreadable or damaged; the message names the file.
class MachineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A simulated PC kept in a directory, shared by several processes: "machine.json" holds the
// state, replaced whole (written beside it, then renamed) while "machine.lock" is held, so a
// reader sees the old or the new machine, never half of one; "commands.log" collects one JSON
// line for every command, document and key press the programs started.
class MachineStore {
public:
    explicit MachineStore(std::filesystem::path directory);

    // Writes a new machine into directory (created when missing) with its Windows folders.
    static void create(const std::filesystem::path& directory, const MachineState& state);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path stateFile() const { return directory_ / "machine.json"; }
    std::filesystem::path logFile() const { return directory_ / "commands.log"; }

    // The current state; throws MachineError.
    std::shared_ptr<const MachineState> read() const;

    // Changes the state under the lock, reading it fresh first; what change does is kept only
    // when it returns without throwing. Throws MachineError.
    void update(const std::function<void(MachineState&)>& change);

    // The same, for the facilities: a failure is told on standard error once and gives nothing
    // (or false), so that a damaged machine makes calls fail instead of ending the program.
    std::shared_ptr<const MachineState> tryRead() const;
    bool tryUpdate(const std::function<void(MachineState&)>& change);

    void appendLog(const nlohmann::json& entry);
    // Every entry so far; a line that is not JSON is skipped.
    std::vector<nlohmann::json> log() const;

private:
    std::shared_ptr<const MachineState> load(bool fresh) const;
    void write(const MachineState& state) const;

    void report(const MachineError& error) const;

    std::filesystem::path directory_;
    mutable std::string lastReported_;
    mutable std::mutex cacheMutex_;
    mutable std::shared_ptr<const MachineState> cached_;
    mutable std::uint64_t cachedDevice_ = 0, cachedInode_ = 0;
    mutable std::int64_t cachedMtime_ = -1;
    mutable std::int64_t cachedSize_ = -1;
};

}  // namespace platform::sim
