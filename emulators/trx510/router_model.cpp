/*
 * Emulates the router's settings without the network. The constructor loads the saved settings
 * from the state file over the factory values and copies them into the running set. value answers
 * gets from computed status attributes or from the running settings. set checks a whole batch
 * before it stores, saves or asks for a restart, and store keeps the connection-type switches
 * consistent. restart brings the running set back to the saved one. connected compares only the
 * saved settings with the configured ISP, so an unsaved change never brings the WAN up.
 */
#include "router_model.h"

#include <algorithm>

#include "attribute_catalogue.h"

namespace {

// True only when both texts parse and their six bytes are equal, so the colon and dash spellings
// of one address match; a text that does not parse never matches, not even itself.
bool sameMac(const std::string& a, const std::string& b)
{
    const auto left = parseMac(a);
    const auto right = parseMac(b);
    return left && right && *left == *right;
}

bool isPppKind(const std::string& type)
{
    return type == "pppoe" || type == "pptp" || type == "l2tp";
}

}  // namespace

// saved_ is loaded first because running_ starts as a copy of it; a damaged state file makes load
// throw ConfigError out of the constructor.
RouterModel::RouterModel(RouterConfig config, StateFile stateFile)
    : config_(std::move(config)), stateFile_(std::move(stateFile))
{
    saved_ = stateFile_.load(factorySettings(config_));
    running_ = saved_;
}

bool RouterModel::knows(const std::string& id) const
{
    // An ID is known only when it has a catalogue entry and its group is listed in the
    // configuration; with groups {10, 11, 12}, a catalogued ID of group 13 is unknown.
    const unsigned group = attributeGroup(id);
    return findCatalogueEntry(id) != nullptr &&
           std::find(config_.groups.begin(), config_.groups.end(), group) != config_.groups.end();
}

std::optional<std::string> RouterModel::value(const std::string& id) const
{
    if (!knows(id))
        return std::nullopt;
    const CatalogueEntry& entry = *findCatalogueEntry(id);
    // Command attributes hold no value, so a get reports them as empty text.
    if (entry.access == Access::Command)
        return std::string();
    if (id == "10.1.2")
        return std::to_string(config_.restartSeconds);
    if (id == "11.0.2")
        return config_.wanCable ? "1" : "0";
    // A configured detection code wins; otherwise the result follows the cable and the ISP type,
    // so a plugged cable with ISP type "pptp" gives "0".
    if (id == "11.0.1") {
        if (config_.detectionCode)
            return *config_.detectionCode;
        // What the router finds on the WAN port: a DHCP server, a PPPoE server, or neither.
        if (!config_.wanCable)
            return "0";
        return config_.isp.type == "dhcp" ? "2" : config_.isp.type == "pppoe" ? "1" : "0";
    }
    // These two status values come from connected(): "11.1.2" is "2" only for a connected non-PPP
    // type and "11.2.2" only for a connected PPP type, so at most one of them is "2".
    if (id == "11.1.2")
        return connected() && !isPppKind(saved_.wanType) ? "2" : "1";
    if (id == "11.2.2")
        return connected() && isPppKind(saved_.wanType) ? "2" : "1";
    // A known ID with no running value reads as empty text, not as unknown.
    const auto it = running_.values.find(id);
    return it == running_.values.end() ? std::string() : it->second;
}

RouterModel::SetOutcome RouterModel::set(const std::vector<std::pair<std::string, std::string>>& values)
{
    // The first pass only checks the pairs, and the first failing pair returns its code before
    // anything is stored.
    SetOutcome outcome;
    for (const auto& [id, value] : values) {
        if (!knows(id) || findCatalogueEntry(id)->access == Access::ReadOnly) {
            outcome.resultCode = kResultUnknownAttribute;
            return outcome;
        }
        if (!valueAllowed(findCatalogueEntry(id)->rule, value)) {
            outcome.resultCode = kResultBadValue;
            return outcome;
        }
    }
    // The pairs are applied in request order. "10.1.3" saves running_ as it is at that point, so
    // values listed after it stay unsaved. "10.1.1" only flags the restart for the caller. A
    // failed save returns at once and keeps the values stored before it.
    for (const auto& [id, value] : values) {
        if (id == "10.1.3") {
            if (!stateFile_.save(running_, outcome.error)) {
                outcome.resultCode = kResultDeviceError;
                return outcome;
            }
            saved_ = running_;
        } else if (id == "10.1.1") {
            outcome.restart = true;
        } else {
            store(id, value);
        }
    }
    return outcome;
}

void RouterModel::store(const std::string& id, const std::string& value)
{
    running_.values[id] = value;
    // The attributes that choose the connection type keep the type's switches consistent, as the
    // router's own set-up pages would.
    auto choose = [this](const std::string& type) {
        running_.wanType = type;
        running_.values["11.1.12.1"] = type == "bigpond" ? "1" : "0";
        running_.values["11.2.12.1"] = type == "pptp" ? "1" : "0";
        running_.values["11.2.13.1"] = type == "l2tp" ? "1" : "0";
        if (type == "pppoe" || type == "pptp" || type == "l2tp")
            running_.values["11.2.14"] = type == "pppoe" ? "0" : type == "pptp" ? "1" : "2";
    };
    // For "11.2.14", "0" picks pppoe, "1" picks pptp and any other value picks l2tp. Clearing the
    // switch of the current type falls back to static or dhcp, as "11.1.3" says. Clearing a switch
    // that is not current changes only that value.
    if (id == "11.1.3")
        choose(value == "1" ? "dhcp" : "static");
    else if (id == "11.2.14")
        choose(value == "0" ? "pppoe" : value == "1" ? "pptp" : "l2tp");
    else if (id == "11.1.12.1" && value == "1")
        choose("bigpond");
    else if (id == "11.2.12.1" && value == "1")
        choose("pptp");
    else if (id == "11.2.13.1" && value == "1")
        choose("l2tp");
    else if (value == "0" && ((id == "11.1.12.1" && running_.wanType == "bigpond") ||
                              (id == "11.2.12.1" && running_.wanType == "pptp") ||
                              (id == "11.2.13.1" && running_.wanType == "l2tp")))
        choose(running_.values["11.1.3"] == "0" ? "static" : "dhcp");
}

void RouterModel::restart()
{
    running_ = saved_;
}

bool RouterModel::connected() const
{
    const IspConfig& isp = config_.isp;
    const RouterSettings& settings = saved_;
    // Empty ISP fields always match, so an ISP with only a type set connects with any saved values
    // of that type.
    if (!config_.wanCable || settings.wanType != isp.type)
        return false;
    auto matches = [&settings](const char* id, const std::string& expected) {
        const auto it = settings.values.find(id);
        return expected.empty() || (it != settings.values.end() && it->second == expected);
    };
    bool account = true;
    if (isp.type == "static")
        account = matches("11.1.4", isp.address) && matches("11.1.5", isp.mask) && matches("11.1.6", isp.gateway);
    else if (isPppKind(isp.type))
        account = matches("11.2.4", isp.user) && matches("11.2.5", isp.password) &&
                  (isp.type != "pptp" || matches("11.2.12.5", isp.server)) &&
                  (isp.type != "l2tp" || matches("11.2.13.5", isp.server));
    else if (isp.type == "bigpond")
        account = matches("11.1.12.2.1", isp.user) && matches("11.1.12.2.2", isp.password) &&
                  matches("11.1.12.2.3", isp.server);
    if (!account)
        return false;
    // A MAC-bound ISP needs cloning on and an equal cloned MAC. PPP kinds read the
    // "11.2.17"/"11.2.16" pair, the other kinds "11.1.11"/"11.1.10".
    if (isp.mac.empty())
        return true;
    const bool ppp = isPppKind(isp.type);
    const std::string cloning = settings.values.at(ppp ? "11.2.17" : "11.1.11");
    const std::string cloned = settings.values.at(ppp ? "11.2.16" : "11.1.10");
    return cloning == "1" && sameMac(cloned, isp.mac);
}
