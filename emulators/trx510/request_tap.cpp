/*
 * Listens with its own UDP socket on the device port and keeps a short list of the requests it
 * sees. Each request is decoded just far enough to know its opcode, sequence number, target MAC
 * and attribute IDs. A reader thread started by start fills the list under mutex_. take, called
 * from another thread, waits up to 300 ms for a matching entry and removes it together with every
 * entry before it. Entries more than ten seconds older than a newly arrived request are dropped
 * when that request is stored.
 */
#include "request_tap.h"

#include <algorithm>

#include "client/attribute_id.h"
#include "platform/clock.h"

namespace {

constexpr std::size_t kHeaderSize = 36;
constexpr std::uint8_t kMagic[4] = {0x09, 0x2B, 0x13, 0x38};
constexpr std::uint16_t kDevicePort = 64512;
constexpr std::chrono::milliseconds kCatchUp{300};
constexpr std::uint64_t kForgetAfterMs = 10000;

}  // namespace

std::optional<TappedRequest> tapRequest(std::span<const std::uint8_t> datagram)
{
    // In the 36-byte header, the opcode is at byte 4, the sequence at 5, the big-endian total
    // length at 6–7 and the target MAC at 28–33; byte 34 must be 2.
    if (datagram.size() < kHeaderSize || !std::equal(kMagic, kMagic + 4, datagram.begin()))
        return std::nullopt;
    const std::size_t length = std::size_t{datagram[6]} << 8 | datagram[7];
    const std::uint8_t opcode = datagram[4];
    // The stated length must equal the datagram size, and only opcodes 1, 3 and 5 are accepted;
    // opcode 1 carries no IDs.
    if (length != datagram.size() || datagram[34] != 2 || (opcode != 1 && opcode != 3 && opcode != 5))
        return std::nullopt;

    TappedRequest request;
    request.opcode = opcode;
    request.sequence = datagram[5];
    std::copy_n(datagram.begin() + 28, 6, request.targetMac.begin());
    if (opcode == 1)
        return request;
    std::size_t pos = kHeaderSize;
    // Each entry is a length byte, the ID bytes and a two-byte big-endian length. For opcode 5 the
    // entry is the ID plus three bytes. Otherwise the two-byte value is the entry's whole size and
    // must cover at least those, so a 3-byte ID with length 10 advances pos by 10. A step that is
    // too short would stall the loop and is refused.
    while (pos < length) {
        const std::size_t idLength = datagram[pos];
        if (pos + 1 + idLength + 2 > length)
            return std::nullopt;
        request.ids.push_back(AttributeIdToText(datagram.subspan(pos + 1, idLength)));
        const std::size_t entryLength = std::size_t{datagram[pos + 1 + idLength]} << 8 | datagram[pos + 2 + idLength];
        const std::size_t step = opcode == 5 ? idLength + 3 : entryLength;
        if (step < idLength + 3)
            return std::nullopt;
        pos += step;
    }
    return request;
}

RequestTap::~RequestTap()
{
    stop();
}

bool RequestTap::start(const std::string& interfaceName, std::uint32_t address)
{
    socket_ = platform::UdpSocket::open();
    if (!socket_ || !socket_->setReuseAddress() || !socket_->bindToInterface(interfaceName, address) ||
        !socket_->bind(0, kDevicePort)) {
        socket_.reset();
        return false;
    }
    reader_ = std::jthread([this](std::stop_token stop) { run(stop); });
    return true;
}

void RequestTap::stop()
{
    if (reader_.joinable()) {
        reader_.request_stop();
        reader_.join();
    }
    socket_.reset();
}

void RequestTap::run(std::stop_token stop)
{
    std::vector<std::uint8_t> buffer(8912);
    while (!stop.stop_requested()) {
        if (!socket_->waitReadable(50000))
            continue;
        const auto received = socket_->receive(buffer);
        if (!received)
            continue;
        auto request = tapRequest(std::span(buffer.data(), received->size));
        if (!request)
            continue;
        request->receivedAt = platform::tickMs();
        {
            std::lock_guard lock(mutex_);
            // Pruning happens on arrival: a request received at 15000 ms drops everything received
            // before 5000 ms.
            std::erase_if(requests_, [&request](const TappedRequest& old) {
                return request->receivedAt - old.receivedAt > kForgetAfterMs;
            });
            requests_.push_back(std::move(*request));
        }
        arrived_.notify_all();
    }
}

std::optional<TappedRequest> RequestTap::take(std::uint8_t opcode, const std::vector<std::string>& ids)
{
    std::unique_lock lock(mutex_);
    auto matching = [&] {
        return std::find_if(requests_.begin(), requests_.end(), [&](const TappedRequest& request) {
            return request.opcode == opcode && request.ids == ids;
        });
    };
    // The predicate is re-checked on each notify and after waking; if nothing matches within 300
    // ms, take returns nothing.
    if (!arrived_.wait_for(lock, kCatchUp, [&] { return matching() != requests_.end(); }))
        return std::nullopt;
    const auto found = matching();
    TappedRequest request = *found;
    // Entries before the match are erased too, so a later take can never return a request older
    // than this one.
    requests_.erase(requests_.begin(), found + 1);
    return request;
}
