/*
 * Runs "firewall add|delete allowedprogram" commands as firewalld rules for source port 64512/udp;
 * other commands give nothing, so the caller can handle them. A ledger file, guarded by a lock
 * file, records which rules each program added. Every run first removes the program's recorded
 * rules. An enabled add then adds the port in each zone in use and records only the rules that
 * were newly added.
 */
#include "firewall_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "linux/firewalld.h"
#include "platform/atomic_file.h"

namespace netsh {

namespace {

using platform::firewalld::SourcePort;

// The router answers a discovery from this port, to the limited broadcast address, which a
// stateful firewall does not count as the reply to what the PC sent.
constexpr const char* kDevicePort = "64512";
constexpr const char* kProtocol = "udp";

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct LedgerEntry {
    std::string program;
    SourcePort port;
};

// Each line holds program, zone, port and protocol separated by tabs; lines with fewer fields are
// skipped, and a missing ledger reads as empty.
std::vector<LedgerEntry> readLedger(const std::filesystem::path& ledger)
{
    std::vector<LedgerEntry> entries;
    std::ifstream in(ledger);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        LedgerEntry entry;
        if (std::getline(fields, entry.program, '\t') && std::getline(fields, entry.port.zone, '\t') &&
            std::getline(fields, entry.port.port, '\t') && std::getline(fields, entry.port.protocol))
            entries.push_back(std::move(entry));
    }
    return entries;
}

bool writeLedger(const std::filesystem::path& ledger, const std::vector<LedgerEntry>& entries)
{
    std::string text;
    for (const auto& entry : entries)
        text += entry.program + '\t' + entry.port.zone + '\t' + entry.port.port + '\t' + entry.port.protocol + '\n';
    // writeFileAtomically returns an error code on failure, so success is its absence.
    return !platform::writeFileAtomically(ledger, text);
}

// Held while a command reads and changes the ledger: the wizard starts its commands without
// waiting for them, so two of them run at once.
class LedgerLock {
public:
    // The lock file sits beside the ledger. flock waits until no other command holds the lock; if
    // the lock file cannot be opened, the command goes on without locking.
    explicit LedgerLock(const std::filesystem::path& ledger)
    {
        std::error_code ignored;
        std::filesystem::create_directories(ledger.parent_path(), ignored);
        fd_ = ::open((ledger.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~LedgerLock()
    {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    LedgerLock(const LedgerLock&) = delete;
    LedgerLock& operator=(const LedgerLock&) = delete;

private:
    int fd_ = -1;
};

FirewallRun refused(const platform::firewalld::Failure& failure)
{
    using Kind = platform::firewalld::Failure::Kind;
    const std::string why = failure.kind == Kind::NotAuthorized
                                ? "The firewall refused the change: this user may not change firewalld's settings."
                                : "The firewall could not be changed: " + failure.detail;
    return {why + "\n", 1};
}

// Removes the rules the ledger holds for the program; what firewalld would not remove stays in
// the ledger, for the next try.
std::optional<platform::firewalld::Failure> removeRecorded(const platform::firewalld::Client& firewall,
                                                           std::vector<LedgerEntry>& entries, const std::string& program)
{
    // A NotRunning failure counts as removed, since runtime rules go away with the firewall. Only
    // the first other failure is returned, but every entry that could not be removed stays in the
    // ledger.
    std::optional<platform::firewalld::Failure> firstFailure;
    std::vector<LedgerEntry> kept;
    for (auto& entry : entries) {
        if (entry.program == program) {
            auto failure = firewall.removeSourcePort(entry.port);
            if (!failure || failure->kind == platform::firewalld::Failure::Kind::NotRunning)
                continue;  // gone, or gone with the firewall's runtime settings
            if (!firstFailure)
                firstFailure = failure;
        }
        kept.push_back(std::move(entry));
    }
    entries = std::move(kept);
    return firstFailure;
}

}  // namespace

std::filesystem::path defaultFirewallLedger()
{
    // The base is XDG_STATE_HOME, else HOME/.local/state, else the temporary folder; with
    // HOME=/home/u the ledger is /home/u/.local/state/ostsetup/firewall-exceptions.
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = state != nullptr && *state != '\0' ? std::filesystem::path(state)
                                       : home != nullptr && *home != '\0' ? std::filesystem::path(home) / ".local" / "state"
                                                                           : std::filesystem::temp_directory_path();
    return base / "ostsetup" / "firewall-exceptions";
}

std::optional<FirewallRun> runFirewallCommand(const std::vector<std::string>& words, const std::filesystem::path& ledger)
{
    // Words match without regard to case.
    if (words.size() < 3 || lower(words[0]) != "firewall" || lower(words[2]) != "allowedprogram")
        return std::nullopt;
    const std::string verb = lower(words[1]);
    if (verb != "add" && verb != "delete")
        return std::nullopt;
    // delete needs the program word, and add needs one word more. A sixth word "disable" turns the
    // add into a plain removal.
    if (words.size() < 4 || (verb == "add" && words.size() < 5))
        return FirewallRun{"The syntax supplied for this command is not valid. Check help for the correct syntax.\n", 1};
    const std::string& program = words[3];
    const bool enable = verb == "add" && (words.size() < 6 || lower(words[5]) != "disable");

    const platform::firewalld::Client firewall;
    const LedgerLock lock(ledger);
    std::vector<LedgerEntry> entries = readLedger(ledger);
    const auto before = entries.size();
    // Removing first means a repeated add replaces the program's rules instead of piling them up.
    const auto failure = removeRecorded(firewall, entries, program);
    if (failure) {
        writeLedger(ledger, entries);
        return refused(*failure);
    }
    std::vector<std::string> zones;
    // With firewalld not running, zones stays empty, so an enabled add only removes old rules and
    // reports Ok.
    if (enable && firewall.running()) {
        if (auto zonesFailure = firewall.zonesInUse(zones)) {
            if (entries.size() != before)
                writeLedger(ledger, entries);
            return refused(*zonesFailure);
        }
    }
    for (const auto& zone : zones) {
        const SourcePort port{zone, kDevicePort, kProtocol};
        bool added = false;
        if (auto addFailure = firewall.addSourcePort(port, added)) {
            writeLedger(ledger, entries);
            return refused(*addFailure);
        }
        // added false means the rule already existed; it is not recorded, so this program's delete
        // leaves it in place.
        if (added)
            entries.push_back({program, port});
        // Recorded at once, so that a later refusal still leaves what was added removable.
        if (!writeLedger(ledger, entries))
            return FirewallRun{"The firewall's record " + ledger.string() + " cannot be written.\n", 1};
    }
    // The ledger is rewritten here only when removal changed it and the zone loop never wrote it.
    if (zones.empty() && entries.size() != before && !writeLedger(ledger, entries))
        return FirewallRun{"The firewall's record " + ledger.string() + " cannot be written.\n", 1};
    return FirewallRun{"Ok.\n", 0};
}

}  // namespace netsh
