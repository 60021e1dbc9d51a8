/*
 * Answers the wizard's questions about the operating system, network, phone book and services from
 * the Linux environment. Locale variables pick a language and code page, gethostname and
 * /etc/resolv.conf give the network parameters, and a per-user state directory is returned as the
 * Windows directories. The network service is reached through a reference to a unique_ptr that may
 * hold nothing, so each method that uses it checks first. Without it, they fall back to the
 * resolv.conf values, a phone book that cannot be found, or a stopped firewall.
 */
#include "live_facilities.h"

#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/registry_tree.h"

namespace platform {

namespace {

struct LocaleRow {
    const char* prefix;  // language, or language_TERRITORY where the territory decides
    std::uint16_t language;
    unsigned codePage;
};

// Longer prefixes first, so that a territory wins over its language.
const LocaleRow kLocales[] = {
    {"zh_TW", 1028, 950}, {"zh_HK", 1028, 950}, {"zh", 2052, 936},   {"pt_BR", 1046, 1252}, {"pt", 2070, 1252},
    {"cs", 1029, 1250},   {"da", 1030, 1252},   {"de", 1031, 1252},  {"el", 1032, 1253},    {"en", 1033, 1252},
    {"es", 3082, 1252},   {"fi", 1035, 1252},   {"fr", 1036, 1252},  {"hu", 1038, 1250},    {"it", 1040, 1252},
    {"nl", 1043, 1252},   {"nb", 1044, 1252},   {"nn", 1044, 1252},  {"no", 1044, 1252},    {"pl", 1045, 1250},
    {"ro", 1048, 1250},   {"hr", 1050, 1250},   {"sv", 1053, 1252},  {"sl", 1060, 1250},    {"ja", 1041, 932},
    {"ru", 1049, 1251},
};

std::string currentLocale()
{
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, and a variable that is set but empty is
    // passed over. So LC_ALL="" with LANG="fr_FR.UTF-8" gives "fr_FR.UTF-8". With none set, the
    // empty string leads to the default values.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return value;
    return {};
}

}  // namespace

LocaleLanguage languageOfLocale(const std::string& locale)
{
    for (const auto& row : kLocales) {
        const std::string prefix = row.prefix;
        if (locale.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char next = locale.size() > prefix.size() ? locale[prefix.size()] : '\0';
        // A prefix must end at a boundary. "de_DE.UTF-8" matches "de" at '_', and "pt_PT" passes
        // over "pt_BR" to match "pt". "deu" and "C" match no row, so they get the defaults.
        if (next == '\0' || next == '_' || next == '.' || next == '@')
            return {row.language, row.codePage};
    }
    return {};
}

ResolverConfig parseResolvConf(const std::string& text)
{
    ResolverConfig config;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, value;
        // A line needs both a keyword and a value, and any further words are ignored. Because the
        // extraction succeeded, the keyword is not empty and front() is defined. Lines starting
        // with '#' or ';' are comments.
        if (!(words >> keyword >> value) || keyword.front() == '#' || keyword.front() == ';')
            continue;
        // A colon marks an IPv6 name server, which is left out. The first domain or search line
        // wins, and only the first domain of a search list is kept, so "search corp lan" gives
        // "corp".
        if (keyword == "nameserver" && value.find(':') == std::string::npos)
            config.nameServers.push_back(value);
        else if ((keyword == "domain" || keyword == "search") && config.domain.empty())
            config.domain = value;
    }
    return config;
}

std::uint16_t LiveOperatingSystem::systemLanguage() const { return languageOfLocale(currentLocale()).language; }

unsigned LiveOperatingSystem::ansiCodePage() const { return languageOfLocale(currentLocale()).ansiCodePage; }

std::filesystem::path LiveOperatingSystem::windowsDirectory() const
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // XDG_STATE_HOME is tried first, then HOME/.local/state, then the temporary directory. A
    // variable that is set but empty counts as unset.
    std::filesystem::path base = state != nullptr && *state != '\0' ? std::filesystem::path(state)
                                 : home != nullptr && *home != '\0' ? std::filesystem::path(home) / ".local" / "state"
                                                                     : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / "ostsetup" / "Windows";
    std::error_code ignored;
    // Creation errors are dropped, so the path is returned whether or not the directory exists.
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::filesystem::path LiveOperatingSystem::systemDirectory() const
{
    std::filesystem::path dir = windowsDirectory() / "system32";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

Result<NetworkParams> LiveNetwork::networkParams() const
{
    NetworkParams params;
    char host[256] = {};
    // The buffer size passed is one byte short, so the zero-filled last byte always ends the name.
    // If gethostname fails, the host name keeps its default value.
    if (::gethostname(host, sizeof host - 1) == 0)
        params.hostName = host;
    std::ifstream in("/etc/resolv.conf");
    std::ostringstream text;
    // A missing resolv.conf reads as empty text, which leaves no servers and no domain.
    text << in.rdbuf();
    const auto resolver = parseResolvConf(text.str());
    params.dnsServers = resolver.nameServers;
    params.domainName = resolver.domain;
    // The service's own servers are those the PC really uses where it does not write resolv.conf.
    if (const auto adapters = service_ ? service_->adapters() : std::nullopt) {
        // Servers from all adapters are merged in first-seen order without duplicates. They
        // replace the resolv.conf list only when at least one was found.
        std::vector<std::string> servers;
        for (const auto& adapter : *adapters)
            for (const auto& server : adapter.nameServers)
                if (std::find(servers.begin(), servers.end(), server) == servers.end())
                    servers.push_back(server);
        if (!servers.empty())
            params.dnsServers = servers;
    }
    return Result<NetworkParams>::success(std::move(params));
}

Result<std::vector<InterfaceEntry>> LiveNetwork::interfaceTable() const
{
    const auto list = system_.adapters();
    if (!list)
        return Result<std::vector<InterfaceEntry>>::failure(kErrorNotSupported);
    std::vector<InterfaceEntry> table;
    for (const auto& adapter : *list)
        table.push_back({::if_nametoindex(adapter.name.c_str()), "\\DEVICE\\TCPIP_" + adapter.name});
    return Result<std::vector<InterfaceEntry>>::success(std::move(table));
}

Result<std::vector<std::string>> LivePhoneBook::entryNames() const
{
    const auto entries = service_ ? service_->dialEntries() : std::nullopt;
    if (!entries)
        return Result<std::vector<std::string>>::failure(kErrorCannotFindPhoneBook);
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        names.push_back(entry.name);
    return Result<std::vector<std::string>>::success(std::move(names));
}

Result<PhoneBookEntry> LivePhoneBook::entry(const std::string& name) const
{
    const auto entries = service_ ? service_->dialEntries() : std::nullopt;
    if (!entries)
        return Result<PhoneBookEntry>::failure(kErrorCannotFindPhoneBook);
    for (const auto& entry : *entries) {
        if (entry.name != name)
            continue;
        PhoneBookEntry answer;
        answer.name = entry.name;
        answer.deviceType = entry.type;
        answer.phoneNumber = entry.server;
        answer.userName = entry.userName;
        return Result<PhoneBookEntry>::success(std::move(answer));
    }
    // A phone book that lacks the name fails with a different error from a phone book that cannot
    // be found.
    return Result<PhoneBookEntry>::failure(kErrorFileNotFound);
}

Result<std::uint32_t> LiveServices::state(const std::string& name) const
{
    // Both firewall names, in any letter case, report the same firewall state. Every other name
    // fails as a service that does not exist.
    if (!sim::equalsIgnoringCase(name, "MpsSvc") && !sim::equalsIgnoringCase(name, "SharedAccess"))
        return Result<std::uint32_t>::failure(kErrorServiceDoesNotExist);
    return Result<std::uint32_t>::success(service_ && service_->firewallRuns() ? kServiceRunning : kServiceStopped);
}

// The desktop starts its own services; the wizard never does.
unsigned LiveServices::start(const std::string&) { return kErrorAccessDenied; }

}  // namespace platform
