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
//
// The parsed state is kept while the file stays the one it was read from or written as: the same
// file (device, inode), size and modification time, and the same write generation, a counter in
// the lock file that every write raises while it holds the lock. The counter tells a change by
// another process even when a new file reuses the inode, size and time stamp of an old one.
class MachineStore {
public:
    explicit MachineStore(std::filesystem::path directory);

    // Writes a new machine into directory (created when missing) with its Windows folders.
    static void create(const std::filesystem::path& directory, const MachineState& state);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path stateFile() const { return directory_ / "machine.json"; }
    std::filesystem::path lockFile() const { return directory_ / "machine.lock"; }
    std::filesystem::path logFile() const { return directory_ / "commands.log"; }

    // The current state; throws MachineError.
    std::shared_ptr<const MachineState> read() const;

    // Changes the state under the lock, starting from the current one; what change does is kept
    // only when it returns without throwing. Throws MachineError.
    void update(const std::function<void(MachineState&)>& change);

    // The same, for the facilities: a failure is told on standard error once and gives nothing
    // (or false), so that a damaged machine makes calls fail instead of ending the program.
    std::shared_ptr<const MachineState> tryRead() const;
    bool tryUpdate(const std::function<void(MachineState&)>& change);

    void appendLog(const nlohmann::json& entry);
    // Every entry so far; a line that is not JSON is skipped.
    std::vector<nlohmann::json> log() const;

private:
    class Lock;

    // What identifies one version of the machine file.
    struct Version {
        std::uint64_t device = 0, inode = 0, generation = 0;
        std::int64_t mtime = -1, size = -1;
        bool operator==(const Version&) const = default;
    };

    std::shared_ptr<MachineState> parse(int fd, const std::filesystem::path& path) const;
    // The state to change under the lock: the kept one itself when nobody else holds it.
    std::shared_ptr<MachineState> forChange(std::uint64_t generation);
    // Replaces the file with the state, which becomes the kept one, as write generation generation.
    void write(const std::shared_ptr<MachineState>& state, Lock& lock, std::uint64_t generation) const;

    void report(const MachineError& error) const;

    std::filesystem::path directory_;
    mutable std::string lastReported_;
    mutable std::mutex cacheMutex_;
    mutable std::shared_ptr<MachineState> cached_;
    mutable Version cachedVersion_;
};

}  // namespace platform::sim
