#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "attribute_list.h"
#include "datagram.h"
#include "platform/udp_socket.h"
#include "vexo.h"

namespace vexo {

class ServiceCore;

// One request sent and not yet finished.
struct PendingRequest {
    std::uint8_t sequence = 0;
    std::uint8_t opcode = 0;
    ServiceCore* service = nullptr;
    AttributeList list;  // the caller's attributes; responses fill their values
    ResponseCallback callback = nullptr;
    void* userData = nullptr;
    std::uint64_t deadline = 0;
    std::atomic<bool> answered{false};
    std::atomic<bool> finished{false};
    std::mutex reporting;  // one report at a time, none after the last
};

// The library-wide table of outstanding requests and the time-out sweep. Its existence marks a
// service as open.
class RequestTable {
public:
    static RequestTable& instance();

    // Creates the table and starts the sweep; false when it exists already.
    bool open();
    // Stops the sweep and frees every request without callbacks.
    void close();
    // Frees every request without callbacks; the table stays open and its sweep goes on.
    void discardAll();

    bool add(std::shared_ptr<PendingRequest> request);
    // The oldest request with this sequence, or nothing.
    std::shared_ptr<PendingRequest> findBySequence(std::uint8_t sequence);
    void remove(const std::shared_ptr<PendingRequest>& request);

    // One sweep: expires the oldest unanswered request past its deadline, if any.
    void sweepOnce(std::uint64_t now);

private:
    void sweepLoop(std::stop_token stop);

    std::mutex mutex_;
    bool exists_ = false;
    std::deque<std::shared_ptr<PendingRequest>> requests_;
    std::jthread sweeper_;
};

// Calls the request's callback with its status, then removes a finished request from the table.
// Discover requests stay until they end with status 4.
void finishRequest(const std::shared_ptr<PendingRequest>& request, std::uint8_t status);

// The working state of one service, shared with its receive thread.
class ServiceCore {
public:
    explicit ServiceCore(VEXOService* handle) : handle_(handle) {}

    VEXOService* handle() const { return handle_; }

    void setSocket(std::optional<platform::UdpSocket> socket);
    bool hasSocket() const;

    bool setSecurity(std::uint8_t mode, std::span<const std::uint8_t> key);
    void setOwnMac(const MacAddress& mac);
    void setHandler(RequestHandler handler, void* userData);

    // Records the request and builds its datagram; nothing (and no record) when it cannot be
    // built. The datagram is not sent.
    std::optional<std::vector<std::uint8_t>> prepareRequest(std::uint8_t opcode, const AttributeList& list,
                                                            ResponseCallback callback, int timeout,
                                                            void* userData);
    int sendRequest(std::uint8_t opcode, const AttributeList& list, ResponseCallback callback, int timeout,
                    void* userData);
    int sendResponse(std::uint8_t opcode, std::uint8_t resultCode, const AttributeList& list);

    // Takes in one received datagram.
    void handleDatagram(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort);

    // The receive thread's loop.
    void receiveLoop();
    void requestStop();

private:
    void handleRequest(const DatagramHeader& header, std::span<const std::uint8_t> datagram,
                       std::uint16_t sourcePort);
    void handleResponse(const DatagramHeader& header, std::span<const std::uint8_t> datagram,
                        std::uint16_t sourcePort);
    bool transmit(std::span<const std::uint8_t> datagram, std::uint16_t port);

    VEXOService* const handle_;

    mutable std::mutex socketMutex_;
    std::optional<platform::UdpSocket> socket_;

    std::mutex stateMutex_;
    RequestHandler handler_ = nullptr;
    void* handlerUserData_ = nullptr;
    std::uint8_t requestCounter_ = 0;
    std::uint16_t requesterPort_ = 0;
    Security security_;
    MacAddress ownMac_{};

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stop_ = false;
};

}  // namespace vexo

struct VEXOService {
    std::shared_ptr<vexo::ServiceCore> core;
    std::thread receiver;
};
