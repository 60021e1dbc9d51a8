/*
 * Builds the netsh script that applies a TcpipParam request to one adapter in two stages:
 * netshTemplate writes the command lines with placeholder words such as DEF_IP, and
 * fillPlaceholders then replaces those whole words with the request's text fields. The template
 * chooses its lines from the three source fields and from which address fields are empty. Filling
 * chooses which placeholders to substitute from the same source fields. When WINS is not taken
 * from DHCP, a first WINS address equal to kNoWinsChange leaves the static WINS lines out and
 * their placeholders unfilled.
 */
#include "netsh_script.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace tavcor {

namespace {

// Takes the field text up to its first NUL and never reads past the fixed array, even when the
// array holds no NUL.
std::string text(const TcpipAddressText& field) { return std::string(field, strnlen(field, sizeof field)); }

bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Replaces every whole-word occurrence, left to right; inserted text is not searched again.
std::string replaceWord(const std::string& in, const std::string& word, const std::string& replacement)
{
    std::string out;
    std::size_t from = 0;
    // Searching resumes one past each candidate, so a match that fails the word test does not hide
    // a later one.
    for (std::size_t at = in.find(word); at != std::string::npos; at = in.find(word, at + 1)) {
        // Example: replacing DEF_IP in "DEF_IPX DEF_IP" skips index 0 because 'X' follows it, then
        // replaces the match at 8, giving "DEF_IPX " followed by the value; '_' is not a word
        // character.
        const bool startsWord = at == 0 || !wordCharacter(in[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == in.size() || !wordCharacter(in[end]);
        if (!startsWord || !endsWord)
            continue;
        out.append(in, from, at - from).append(replacement);
        from = end;
        // Moves the search to the end of the replaced word so that text inside a match is not
        // searched again.
        at = end - 1;
    }
    return out.append(in, from, std::string::npos);
}

}  // namespace

std::string netshTemplate(const std::string& adapterName, const TcpipParam& request, bool scriptOutput,
                          std::optional<bool> currentlyDhcp)
{
    const std::string name = "name=" + adapterName;
    const std::string wins1 = text(request.wins1);
    const bool leaveWins = wins1 == kNoWinsChange;
    std::string script;
    auto line = [&script](const std::string& l) { script += l + "\n"; };

    if (scriptOutput)
        line(kScriptOutputLine);

    if (request.ipSource == SOURCE_DHCP) {
        // The address line is skipped only when the adapter is known to be on DHCP already; an
        // unknown state still writes it.
        if (!currentlyDhcp.value_or(false))
            line("interface ip set address " + name + " source=dhcp");
    } else {
        // An empty gateway writes gateway=none, so no DEF_GATEWAY placeholder is left to fill with
        // empty text.
        line("interface ip set address " + name + " source=DEF_SOURCE addr=DEF_IP mask=DEF_MASK " +
             (text(request.gateway).empty() ? "gateway=none" : "gateway=DEF_GATEWAY gwmetric=1"));
    }

    if (request.dnsSource == SOURCE_DHCP) {
        // With DNS from DHCP, an empty first DNS field deletes all servers instead of switching
        // the source.
        line(text(request.dns1).empty() ? "interface ip delete dns all " + name
                                        : "interface ip set dns " + name + " source=dhcp");
    } else {
        line("interface ip delete dns all " + name);
        // Static DNS also clears WINS here unless WINS is to be left as it is.
        if (!leaveWins)
            line("interface ip delete wins all " + name);
        if (!text(request.dns1).empty())
            line("interface ip set dns " + name + " source=DEF_SOURCE addr=DEF_DNS1");
        if (!text(request.dns2).empty())
            line("interface ip add dns " + name + " DEF_DNS2 index=2");
    }

    if (request.winsSource == SOURCE_DHCP) {
        line(wins1.empty() ? "interface ip delete wins all " + name
                           : "interface ip set wins " + name + " source=dhcp");
    } else if (!leaveWins) {
        line("interface ip delete wins all " + name);
        if (!wins1.empty())
            line("interface ip set wins " + name + " source=DEF_SOURCE addr=DEF_WINS1");
        if (!text(request.wins2).empty())
            line("interface ip add wins " + name + " DEF_WINS2 index=2");
    }
    return script;
}

std::string fillPlaceholders(const std::string& script, const TcpipParam& request)
{
    // These flags follow the template's branches, so a placeholder is filled only where its line
    // can appear; DEF_SOURCE is filled in every case.
    const bool staticAddress = request.ipSource != SOURCE_DHCP;
    const bool staticDns = request.dnsSource != SOURCE_DHCP;
    const bool staticWins = request.winsSource != SOURCE_DHCP && text(request.wins1) != kNoWinsChange;
    struct Placeholder {
        const char* word;
        std::string value;
        bool replaced;
    };
    const std::vector<Placeholder> placeholders = {
        {"DEF_SOURCE", "static", true},
        {"DEF_IP", text(request.ipAddress), staticAddress},
        {"DEF_MASK", text(request.subnetMask), staticAddress},
        {"DEF_GATEWAY", text(request.gateway), staticAddress},
        {"DEF_DNS1", text(request.dns1), staticDns},
        {"DEF_DNS2", text(request.dns2), staticDns},
        {"DEF_WINS1", text(request.wins1), staticWins},
        {"DEF_WINS2", text(request.wins2), staticWins},
    };
    std::string out = script;
    for (const Placeholder& p : placeholders)
        if (p.replaced)
            out = replaceWord(out, p.word, p.value);
    return out;
}

}  // namespace tavcor
