#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace netsh {

// What a firewall command did: netsh's output and exit status.
struct FirewallRun {
    std::string output;
    int exitCode = 0;
};

// The firewall exceptions a program asks for while it runs, on the live PC's firewalld:
//   firewall add allowedprogram PROGRAM NAME [ENABLE|DISABLE]
//   firewall delete allowedprogram PROGRAM
// An allowed program gets the router's answers to its discovery through: a runtime rule in each
// zone in use that lets in what comes from the router's protocol port. The ledger file records the
// rules this command added, so that only those are removed: by the delete, or, when the program
// ended without it (a crash), by its next add. Where firewalld does not run there is nothing to do.
// Nothing when the words are no firewall command.
std::optional<FirewallRun> runFirewallCommand(const std::vector<std::string>& words, const std::filesystem::path& ledger);

// Where the rules are recorded: $XDG_STATE_HOME/ostsetup, else ~/.local/state/ostsetup.
std::filesystem::path defaultFirewallLedger();

}  // namespace netsh
