/*
 * Runs one protocol service over a UDP socket. Requests are recorded in a process-wide table
 * before their datagram is broadcast. Responses taken in by the receive thread are matched to
 * requests by sequence number and reported through the caller's callback, and a sweep thread owned
 * by the table reports time-outs for requests past their deadline. Each request's reporting mutex
 * serializes reports from the receive thread, the sweep and finishRequest, and its finished flag
 * blocks any report after the last. Incoming requests are decoded, checked for a digest and handed
 * to the registered handler, and sendResponse answers on the port the last request came from.
 */
#include "vexo_service.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "platform/clock.h"

namespace vexo {

namespace {

// receiveLoop holds the socket mutex for this whole wait, so setSocket and transmit can be held up
// by up to this long.
constexpr long kReadinessWaitMicroseconds = 900;
// Each pass takes in at most one datagram and then pauses this long, unless requestStop wakes it
// earlier.
constexpr auto kPassPause = std::chrono::milliseconds(100);
// Each sweep expires at most one request, so three requests expiring together are reported over
// about three periods, roughly 60 ms.
constexpr auto kSweepPeriod = std::chrono::milliseconds(20);

// Calls the callback with the request's status and retires the request once it is done. The
// caller holds the request's reporting lock.
void reportLocked(const std::shared_ptr<PendingRequest>& request, std::uint8_t status)
{
    // Only the low four bits are kept; for example, 0x13 is stored as 0x03.
    request->list.status = status & 0x0F;
    if (request->callback != nullptr)
        request->callback(request->service->handle(), request->userData, request->opcode, &request->list);
    // A discover request stays in the table after each response so that more devices can answer.
    // Only its time-out retires it, while any other request retires on its first report.
    if (request->opcode != kDiscoverRequest || status == VEXO_STATUS_TIMEOUT) {
        request->finished = true;
        // The table mutex is taken while the reporting lock is held. sweepOnce releases the table
        // mutex before it takes a reporting lock, so the two locks are never held in the opposite
        // order.
        RequestTable::instance().remove(request);
    }
}

}  // namespace

// ---- RequestTable ----

RequestTable& RequestTable::instance()
{
    // Never destroyed: a service left open at exit keeps threads that may still look at it.
    static RequestTable* table = new RequestTable;
    return *table;
}

bool RequestTable::open()
{
    std::lock_guard lock(mutex_);
    if (exists_)
        return false;
    exists_ = true;
    // The thread captures this; instance() never destroys the table, so the pointer stays valid
    // even if the thread is detached.
    sweeper_ = std::jthread([this](std::stop_token stop) { sweepLoop(stop); });
    return true;
}

void RequestTable::close()
{
    // When close runs on the sweep thread itself, for example from a time-out callback, joining
    // would deadlock. The thread is detached instead, and the stop request still ends its loop.
    if (sweeper_.joinable()) {
        sweeper_.request_stop();
        if (sweeper_.get_id() == std::this_thread::get_id())
            sweeper_.detach();
        else
            sweeper_.join();
    }
    {
        std::lock_guard lock(mutex_);
        // exists_ is cleared before the discard, so add refuses new requests and none survives the
        // close.
        exists_ = false;
    }
    discardAll();
}

void RequestTable::discardAll()
{
    std::deque<std::shared_ptr<PendingRequest>> discarded;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the table under the lock. Threads that already hold a request keep it
        // alive through their shared_ptr copy, and the finished flag makes them skip any further
        // report.
        discarded.swap(requests_);
    }
    for (const auto& request : discarded)
        request->finished = true;
}

bool RequestTable::add(std::shared_ptr<PendingRequest> request)
{
    std::lock_guard lock(mutex_);
    if (!exists_)
        return false;
    // Requests are appended in order, so findBySequence returns the oldest match. Sequences are
    // 8-bit, so after 256 requests they repeat.
    requests_.push_back(std::move(request));
    return true;
}

std::shared_ptr<PendingRequest> RequestTable::findBySequence(std::uint8_t sequence)
{
    std::lock_guard lock(mutex_);
    // Finished requests are skipped for the short window in reportLocked between setting finished
    // and removing the request.
    for (const auto& request : requests_)
        if (request->sequence == sequence && !request->finished)
            return request;
    return nullptr;
}

void RequestTable::remove(const std::shared_ptr<PendingRequest>& request)
{
    std::lock_guard lock(mutex_);
    // Every element equal to this pointer is erased; a request that was already discarded is
    // simply not found.
    std::erase(requests_, request);
}

void RequestTable::sweepOnce(std::uint64_t now)
{
    std::shared_ptr<PendingRequest> expired;
    {
        std::lock_guard lock(mutex_);
        for (const auto& request : requests_) {
            // answered is set under the table mutex, so each request expires only once. A discover
            // request is never marked answered by its responses, so it reaches this point at its
            // deadline.
            if (!request->answered && request->deadline < now) {
                request->answered = true;
                expired = request;
                break;
            }
        }
    }
    if (!expired)
        return;
    // The finished check is repeated under the reporting lock because a response or finishRequest
    // may have ended the request after the table mutex was released.
    std::lock_guard reporting(expired->reporting);
    if (!expired->finished)
        reportLocked(expired, VEXO_STATUS_TIMEOUT);
}

void RequestTable::sweepLoop(std::stop_token stop)
{
    std::mutex waitMutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
        sweepOnce(platform::tickMs());
        std::unique_lock lock(waitMutex);
        // The predicate is always false, so this sleeps the full period and returns early only
        // when a stop is requested on the token.
        wake.wait_for(lock, stop, kSweepPeriod, [] { return false; });
    }
}

void finishRequest(const std::shared_ptr<PendingRequest>& request, std::uint8_t status)
{
    // This is the external path to a report; it uses the same lock-then-check guard as the sweep
    // and handleResponse.
    std::lock_guard reporting(request->reporting);
    if (!request->finished)
        reportLocked(request, status);
}

// ---- ServiceCore ----

void ServiceCore::setSocket(std::optional<platform::UdpSocket> socket)
{
    std::lock_guard lock(socketMutex_);
    socket_ = std::move(socket);
}

bool ServiceCore::hasSocket() const
{
    std::lock_guard lock(socketMutex_);
    return socket_.has_value();
}

bool ServiceCore::setSecurity(std::uint8_t mode, std::span<const std::uint8_t> key)
{
    std::lock_guard lock(stateMutex_);
    // The old settings are cleared first, so if the key cannot be copied the service is left with
    // default Security rather than the old settings.
    security_ = Security{};
    try {
        security_.key.assign(key.begin(), key.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    security_.mode = mode;
    return true;
}

void ServiceCore::setOwnMac(const MacAddress& mac)
{
    std::lock_guard lock(stateMutex_);
    ownMac_ = mac;
}

void ServiceCore::setHandler(RequestHandler handler, void* userData)
{
    std::lock_guard lock(stateMutex_);
    handler_ = handler;
    handlerUserData_ = userData;
}

std::optional<std::vector<std::uint8_t>> ServiceCore::prepareRequest(std::uint8_t opcode, const AttributeList& list,
                                                                     ResponseCallback callback, int timeout,
                                                                     void* userData)
{
    std::lock_guard lock(stateMutex_);
    // The datagram carries the current counter as its sequence and a result code of 0.
    auto datagram = encodeDatagram(list, opcode, requestCounter_, 0, security_);
    if (!datagram)
        return std::nullopt;

    auto request = std::make_shared<PendingRequest>();
    request->sequence = requestCounter_;
    request->opcode = opcode;
    request->service = this;
    request->list = list;
    request->callback = callback;
    request->userData = userData;
    // The timeout is counted in tens of ticks: a timeout of 50 gives a deadline 500 ticks ahead. A
    // negative timeout counts as 0, and the request then expires at the first sweep after the tick
    // moves on, because the deadline test is strict.
    request->deadline = platform::tickMs() + static_cast<std::uint64_t>(std::max(timeout, 0)) * 10;
    // In the table before the datagram leaves, so that no fast response is missed.
    if (!RequestTable::instance().add(std::move(request)))
        return std::nullopt;
    // The counter advances only after the encoding and the add both succeed, so a refused add (no
    // table open) or a failed encoding reuses the same sequence next time. After 255 it wraps to
    // 0.
    ++requestCounter_;
    return datagram;
}

int ServiceCore::sendRequest(std::uint8_t opcode, const AttributeList& list, ResponseCallback callback,
                             int timeout, void* userData)
{
    if (!hasSocket())
        return 0;
    const auto datagram = prepareRequest(opcode, list, callback, timeout, userData);
    if (!datagram)
        return 0;
    transmit(*datagram, kDevicePort);  // a lost datagram ends in a time-out
    // 1 means the request was recorded, not that the datagram was delivered.
    return 1;
}

int ServiceCore::sendResponse(std::uint8_t opcode, std::uint8_t resultCode, const AttributeList& list)
{
    if (!hasSocket())
        return 0;
    std::optional<std::vector<std::uint8_t>> datagram;
    std::uint16_t port = 0;
    {
        std::lock_guard lock(stateMutex_);
        // The response takes its sequence from the caller's list. Its port is the source port of
        // the last handled request, or 0 if no request has been handled yet.
        datagram = encodeDatagram(list, opcode, list.sequence, resultCode, security_);
        port = requesterPort_;
    }
    return datagram && transmit(*datagram, port) ? 1 : 0;
}

bool ServiceCore::transmit(std::span<const std::uint8_t> datagram, std::uint16_t port)
{
    std::lock_guard lock(socketMutex_);
    // Every datagram goes to the limited broadcast address. The result is false when there is no
    // socket or the send fails.
    return socket_ && socket_->sendTo(datagram, {platform::kLimitedBroadcast, port});
}

void ServiceCore::handleDatagram(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort)
{
    const auto header = checkDatagram(datagram);
    if (!header)
        return;
    try {
        if (isRequest(header->opcode))
            handleRequest(*header, datagram, sourcePort);
        else
            handleResponse(*header, datagram, sourcePort);
    } catch (const std::bad_alloc&) {
        // Without memory the datagram is dropped like any other that cannot be taken in.
    }
}

void ServiceCore::handleRequest(const DatagramHeader& header, std::span<const std::uint8_t> datagram,
                                std::uint16_t sourcePort)
{
    AttributeList list;
    // Only set and get requests carry attributes to decode; for other opcodes the list's
    // attributes stay empty.
    if (header.opcode == kSetRequest || header.opcode == kGetRequest) {
        auto attributes = header.opcode == kSetRequest ? decodeSetRequest(datagram) : decodeGetRequest(datagram);
        if (!attributes)
            return;
        list.attributes = std::move(*attributes);
    }

    Security security;
    RequestHandler handler = nullptr;
    void* handlerUserData = nullptr;
    {
        std::lock_guard lock(stateMutex_);
        requesterPort_ = sourcePort;
        // The counter follows the peer, so the next request this service sends reuses the incoming
        // sequence number.
        requestCounter_ = header.sequence;
        // Copies are taken so that the handler runs without stateMutex_ and can call sendResponse,
        // which locks it again.
        security = security_;
        handler = handler_;
        handlerUserData = handlerUserData_;
        list.mac = ownMac_;
    }

    if (header.opcode == kSetRequest || header.opcode == kGetRequest) {
        // A service that requires authentication does not take a request without a digest as
        // verified.
        const bool verified = header.authFlag == 1 ? digestMatches(datagram, security.key)
                                                   : security.mode != kSecurityAuthenticated;
        // For example, with mode kSecurityAuthenticated and authFlag 0, the status becomes
        // VEXO_STATUS_BAD_DIGEST. Other opcodes leave the status unset.
        list.status = verified ? 0 : VEXO_STATUS_BAD_DIGEST;
    }
    list.sequence = header.sequence;
    list.version = kProtocolVersion;
    if (handler != nullptr)
        handler(handle_, handlerUserData, header.opcode, &list);
}

void ServiceCore::handleResponse(const DatagramHeader& header, std::span<const std::uint8_t> datagram,
                                 std::uint16_t sourcePort)
{
    // Only datagrams from the device port are treated as responses.
    if (sourcePort != kDevicePort)
        return;
    const auto request = RequestTable::instance().findBySequence(header.sequence);
    if (!request)
        return;

    std::lock_guard reporting(request->reporting);
    if (request->finished)
        return;
    // Values are decoded only from successful discover or get responses. When decoding fails, the
    // datagram is dropped without a report and the request waits for its time-out.
    if (header.resultCode == 0 && (request->opcode == kDiscoverRequest || request->opcode == kGetRequest)) {
        if (!decodeResponseInto(datagram, request->list))
            return;
    }
    // A discover request stays unanswered so that the sweep can still end it with a time-out after
    // it has collected its responses.
    if (request->opcode != kDiscoverRequest)
        request->answered = true;
    reportLocked(request, statusForResultCode(header.resultCode));
}

void ServiceCore::receiveLoop()
{
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    for (;;) {
        std::optional<platform::UdpSocket::Received> received;
        {
            std::lock_guard lock(socketMutex_);
            // The socket lock is held across the wait and the receive, so setSocket cannot replace
            // the socket while it is in use.
            if (socket_ && socket_->waitReadable(kReadinessWaitMicroseconds))
                received = socket_->receive(buffer);
        }
        if (received)
            handleDatagram(std::span(buffer.data(), received->size), received->source.port);

        std::unique_lock lock(stopMutex_);
        // The predicate also sees a stop set before the wait began, so requestStop is never
        // missed.
        if (stopSignal_.wait_for(lock, kPassPause, [this] { return stop_; }))
            return;
    }
}

void ServiceCore::requestStop()
{
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
}

}  // namespace vexo
