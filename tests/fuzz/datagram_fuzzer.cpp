// Arbitrary datagrams through the receive path, with a discover, a get and a set request
// outstanding and a request handler installed.
//
// Input: one control byte (bit 0: the datagram comes from the device port; bits 1-2: the
// service's security mode), then the datagram.
//
// What must hold: a response reaches only the request of its sequence, from the device port,
// with the status of its result code, at most once for a get or a set; a set request's decoded
// attributes encode back to the very attribute area they came from.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>

#include "datagram.h"
#include "fuzz_check.h"
#include "vexo_service.h"

namespace {

constexpr std::uint8_t kOpcodes[3] = {vexo::kDiscoverRequest, vexo::kGetRequest, vexo::kSetRequest};

// What the callbacks compare with: the datagram of the current input and what it has caused.
struct Current {
    std::span<const std::uint8_t> datagram;
    std::uint16_t sourcePort = 0;
    int responses = 0;
    int requests = 0;
} current;

std::uint8_t datagramByte(std::size_t offset) { return current.datagram[offset]; }

void readEveryValue(const AttributeList& list)
{
    volatile unsigned sum = 0;
    for (const auto& attribute : list.attributes) {
        for (const std::uint8_t byte : attribute.id)
            sum = sum + byte;
        for (const std::uint8_t byte : attribute.value)
            sum = sum + byte;
    }
}

int onResponse(VEXOService*, void*, int opcode, AttributeList* list)
{
    readEveryValue(*list);
    ++current.responses;
    FUZZ_CHECK(current.sourcePort == vexo::kDevicePort);
    const std::uint8_t sequence = datagramByte(5);
    FUZZ_CHECK(sequence < 3 && opcode == kOpcodes[sequence]);
    FUZZ_CHECK(list->status == vexo::statusForResultCode(datagramByte(10) & 0x0F));
    FUZZ_CHECK(opcode == vexo::kDiscoverRequest || current.responses == 1);
    return 0;
}

int onRequest(VEXOService*, void*, int opcode, AttributeList* list)
{
    readEveryValue(*list);
    ++current.requests;
    FUZZ_CHECK(vexo::isRequest(static_cast<std::uint8_t>(opcode)) && opcode == datagramByte(4));
    FUZZ_CHECK(list->sequence == datagramByte(5));
    FUZZ_CHECK(list->status == 0 || list->status == VEXO_STATUS_BAD_DIGEST);
    if (opcode == vexo::kSetRequest) {
        const auto again = vexo::encodeDatagram(*list, vexo::kSetRequest, list->sequence, 0, vexo::Security{});
        FUZZ_CHECK(again && std::equal(again->begin() + vexo::kHeaderSize, again->end(),
                                       current.datagram.begin() + vexo::kHeaderSize, current.datagram.end()));
    }
    if (opcode == vexo::kGetRequest)
        FUZZ_CHECK(std::all_of(list->attributes.begin(), list->attributes.end(),
                               [](const vexo::Attribute& a) { return a.value.empty(); }));
    AttributeList response = list->headerCopy();
    response.attributes = list->attributes;
    (void)vexo::encodeDatagram(response, static_cast<std::uint8_t>(opcode + 1), list->sequence, 0, vexo::Security{});
    return 0;
}

AttributeList requestList()
{
    AttributeList list;
    list.mac = vexo::kBroadcastMac;
    for (std::uint8_t last : {std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{7}, std::uint8_t{8}})
        list.attributes.push_back({{1, 0, last}, {}});
    list.attributes.push_back({{11, 1, 4}, {'x'}});
    return list;
}

// The three requests outstanding while a datagram comes in, as if sent: a request's own
// datagram plays no part in taking in the answers. Kept from input to input and put back to
// their state before the answer, so that a run costs what taking in the datagram costs.
class Outstanding {
public:
    Outstanding()
    {
        for (std::uint8_t k = 0; k < 3; ++k) {
            requests_[k] = std::make_shared<vexo::PendingRequest>();
            requests_[k]->sequence = k;
            requests_[k]->opcode = kOpcodes[k];
            requests_[k]->list = list_;
            requests_[k]->callback = onResponse;
            requests_[k]->deadline = std::numeric_limits<std::uint64_t>::max();
        }
    }

    void add(vexo::ServiceCore& core)
    {
        for (const auto& request : requests_) {
            request->service = &core;
            request->answered = false;
            request->finished = false;
            request->list.status = 0;
            for (std::size_t a = 0; a < list_.attributes.size(); ++a) {
                const vexo::Attribute& original = list_.attributes[a];
                request->list.attributes[a].value.assign(original.value.begin(), original.value.end());
                request->list.attributes[a].answered = original.answered;
            }
            FUZZ_CHECK(vexo::RequestTable::instance().add(request));
        }
    }

private:
    const AttributeList list_ = requestList();
    std::array<std::shared_ptr<vexo::PendingRequest>, 3> requests_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Opened once: opening and closing start and join the sweep thread, which would cost far
    // more than decoding a datagram. Each input leaves the table empty again.
    auto& table = vexo::RequestTable::instance();
    static const bool opened = table.open();
    FUZZ_CHECK(opened);
    static Outstanding outstanding;

    vexo::ServiceCore core(nullptr);
    const std::uint8_t control = data[0];
    const std::uint8_t key[] = {'p', 'w'};
    core.setSecurity(static_cast<std::uint8_t>((control >> 1) & 3), key);
    core.setHandler(onRequest, nullptr);
    outstanding.add(core);  // sequences 0 (discover), 1 (get) and 2 (set)

    current = {std::span(data + 1, size - 1), (control & 1) != 0 ? vexo::kDevicePort : std::uint16_t{40000}, 0, 0};
    core.handleDatagram(current.datagram, current.sourcePort);
    FUZZ_CHECK(current.requests + current.responses <= 1);
    if (current.requests + current.responses == 1)
        FUZZ_CHECK(vexo::checkDatagram(current.datagram).has_value());

    table.discardAll();
    return 0;
}
