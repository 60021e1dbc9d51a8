/*
 * Turns the router's WAN-detection answer into a Decision by reading fixed positions of the
 * ID/value list. Position 1 holds the connection code, "0" at position 3 means the cable is out,
 * and position 5 gives the restart time.
 */
#include "logic/wan_proposal.h"

#include <cctype>
#include <limits>

namespace wan_proposal {

namespace {

// The value at position `index` of the answer, empty when the answer is shorter.
std::string valueAt(const std::vector<std::string>& answer, std::size_t index)
{
    return index < answer.size() ? answer[index] : std::string();
}

}  // namespace

int leadingNumber(const std::string& text)
{
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Reading stops at the first non-digit and caps at the int maximum: "45s" gives 45 and
        // "-5" gives 0.
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

Decision fromReading(const std::vector<std::string>& answer, const std::string& phoneBookVpnUser)
{
    Decision decision;
    // An answer too short to hold position 3 is never judged a cable fault.
    if (answer.size() >= 4 && valueAt(answer, 3) == "0") {
        decision.outcome = Outcome::CableOut;
        return decision;
    }
    if (answer.size() >= 6) {
        const int seconds = leadingNumber(valueAt(answer, 5));
        if (seconds > 0)
            decision.bootSeconds = seconds;
    }
    const std::string code = valueAt(answer, 1);
    if (code == "0" || code == "2") {
        // A VPN account in the phone book wins over codes "0" and "2". Otherwise code "0" proposes
        // static and "2" proposes dynamic.
        decision.choice = !phoneBookVpnUser.empty() ? 4 : code == "0" ? 2 : 1;
    } else if (code == "1") {
        decision.choice = 3;
    } else {
        return decision;
    }
    decision.outcome = Outcome::Propose;
    return decision;
}

Decision fromFallbackReading(const std::vector<std::string>& answer)
{
    Decision decision;
    // An empty answer also proposes a dynamic address, since only an explicit "0" stops it.
    if (valueAt(answer, 1) == "0") {
        decision.outcome = Outcome::CableOut;
        return decision;
    }
    decision.outcome = Outcome::Propose;
    decision.choice = 1;
    return decision;
}

}  // namespace wan_proposal
