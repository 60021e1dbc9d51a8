#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "router_config.h"
#include "router_settings.h"
#include "state_file.h"

// Result codes of the router's answers.
inline constexpr int kResultOk = 0;
inline constexpr int kResultDenied = 1;          // the digest did not verify with the password
inline constexpr int kResultUnknownAttribute = 2;  // a set names an attribute that cannot be written
inline constexpr int kResultBadValue = 3;          // a set gives an attribute a value it cannot take
inline constexpr int kResultDeviceError = 4;       // the settings could not be saved

// The router's settings and behaviour, without the network: what a get reads, what a set
// changes, what save keeps and what a restart brings back.
class RouterModel {
public:
    RouterModel(RouterConfig config, StateFile stateFile);

    const RouterConfig& config() const { return config_; }
    const RouterSettings& running() const { return running_; }
    const RouterSettings& saved() const { return saved_; }

    // The value a get reports for an ID text, or nothing when the router does not know it (or
    // it belongs to a group the router does not have).
    std::optional<std::string> value(const std::string& id) const;

    struct SetOutcome {
        int resultCode = kResultOk;
        bool restart = false;  // the set asked for a restart: answer first, then go quiet
        std::string error;     // why a save failed
    };
    // Checks every pair first and changes nothing unless all are acceptable; then stores the
    // values in order, saving where "10.1.3" asks for it.
    SetOutcome set(const std::vector<std::pair<std::string, std::string>>& values);

    // Comes back with the saved settings; unsaved changes are lost.
    void restart();

    unsigned restartSeconds() const { return config_.restartSeconds; }

    // Plugs the WAN cable in or pulls it out.
    void setWanCable(bool plugged) { config_.wanCable = plugged; }

    // "2" once the saved WAN settings reach the ISP, "1" otherwise, for the Ethernet kinds
    // (dynamic, static, BigPond) and the PPP kinds.
    bool connected() const;

private:
    bool knows(const std::string& id) const;
    void store(const std::string& id, const std::string& value);

    RouterConfig config_;
    StateFile stateFile_;
    RouterSettings saved_;
    RouterSettings running_;
};
