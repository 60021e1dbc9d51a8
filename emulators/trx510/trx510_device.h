#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

#include "request_tap.h"
#include "router_model.h"
#include "vexo.h"

// The router on the network: answers the requests the library hands over from its model,
// applying the configured faults, and writes one log line per exchange.
class Trx510Device {
public:
    struct Identity {
        std::string adapter;
        MacAddress mac{};
        std::uint32_t address = 0;  // IPv4, host order
    };

    Trx510Device(RouterModel& model, Identity identity, std::ostream& log);
    ~Trx510Device();
    Trx510Device(const Trx510Device&) = delete;
    Trx510Device& operator=(const Trx510Device&) = delete;

    // Opens the service and listens on the adapter; false with `error` set when it cannot.
    bool start(std::string& error);
    void stop();

    // Ends a restart whose time is up. Called regularly by the main loop.
    void tick(std::uint64_t nowMs);

    // Pulls the WAN cable out when it is plugged in, and plugs it in when it is not.
    void toggleWanCable();

    // The saved settings reach the emulated ISP and the router is not restarting.
    bool wanUp();

private:
    static int onRequest(VEXOService* service, void* userData, int opcode, AttributeList* list);
    void handle(int opcode, AttributeList* list);
    std::string answerDiscover(AttributeList* response);
    std::string answerGet(AttributeList* request, AttributeList* response, int& resultCode);
    std::string answerSet(AttributeList* request, int& resultCode, bool& restart);
    void send(int opcode, int resultCode, AttributeList* response);

    RouterModel& model_;
    const Identity identity_;
    std::ostream& log_;
    VEXOService* service_ = nullptr;
    RequestTap tap_;

    std::mutex mutex_;
    std::uint64_t requestCount_ = 0;
    std::uint64_t restartEndsAt_ = 0;  // 0 when not restarting
    bool restarted_ = false;
};
