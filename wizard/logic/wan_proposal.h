#pragma once

#include <string>
#include <vector>

// What the WAN detection makes of the router's answer to "11.0.1", "11.0.2" and "10.1.2"
// (ID, value, ID, value ... as the device client returns it).
namespace wan_proposal {

enum class Outcome {
    Propose,     // a connection type is proposed
    CableOut,    // the router's WAN cable is out
    NoProposal,  // the answer allows no proposal
};

struct Decision {
    Outcome outcome = Outcome::NoProposal;
    int choice = 0;       // 1 dynamic, 2 static, 3 PPPoE, 4 PPTP/L2TP/BigPond
    int bootSeconds = 0;  // the router's restart time when it reported one above 0
};

// The full reading. A VPN dial-up account on the PC makes a static or dynamic WAN a VPN proposal.
Decision fromReading(const std::vector<std::string>& answer, const std::string& phoneBookVpnUser);

// The second reading ("11.0.2", "10.1.2") that Vista-family PCs make when the first got no
// answer: only the cable can stop the proposal of a dynamic address.
Decision fromFallbackReading(const std::vector<std::string>& answer);

// The leading decimal digits of a text as a number (0 without any).
int leadingNumber(const std::string& text);

}  // namespace wan_proposal
