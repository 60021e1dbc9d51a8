// Arbitrary datagrams through the receive path, with a discover, a get and a set request
// outstanding and a request handler installed.
//
// Input: one control byte (bit 0: the datagram comes from the device port; bits 1-2: the
// service's security mode), then the datagram.

#include <cstddef>
#include <cstdint>
#include <span>

#include "datagram.h"
#include "vexo_service.h"

namespace {

int readEveryValue(void*, AttributeList* list, int idLength, const unsigned char* id, int valueLength,
                   const unsigned char* value)
{
    volatile unsigned sum = 0;
    for (int k = 0; k < idLength; ++k)
        sum = sum + id[k];
    for (int k = 0; k < static_cast<std::uint16_t>(valueLength); ++k)
        sum = sum + value[k];
    (void)list;
    return 0;
}

int onResponse(VEXOService*, void*, int, AttributeList* list)
{
    for (const auto& attribute : list->attributes)
        readEveryValue(nullptr, list, static_cast<int>(attribute.id.size()), attribute.id.data(),
                       static_cast<int>(attribute.value.size()), attribute.value.data());
    return 0;
}

int onRequest(VEXOService*, void*, int opcode, AttributeList* list)
{
    onResponse(nullptr, nullptr, opcode, list);
    AttributeList response = list->headerCopy();
    response.attributes = list->attributes;
    const std::uint8_t responseOpcode = static_cast<std::uint8_t>(opcode + 1);
    (void)vexo::encodeDatagram(response, responseOpcode, list->sequence, 0, vexo::Security{});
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto& table = vexo::RequestTable::instance();
    table.open();

    vexo::ServiceCore core(nullptr);
    const std::uint8_t control = data[0];
    const std::uint8_t key[] = {'p', 'w'};
    core.setSecurity(static_cast<std::uint8_t>((control >> 1) & 3), key);
    core.setHandler(onRequest, nullptr);
    const AttributeList list = requestList();
    (void)core.prepareRequest(vexo::kDiscoverRequest, list, onResponse, 1000, nullptr);  // sequence 0
    (void)core.prepareRequest(vexo::kGetRequest, list, onResponse, 1000, nullptr);       // sequence 1
    (void)core.prepareRequest(vexo::kSetRequest, list, onResponse, 1000, nullptr);       // sequence 2

    const std::uint16_t sourcePort = (control & 1) != 0 ? vexo::kDevicePort : 40000;
    core.handleDatagram(std::span(data + 1, size - 1), sourcePort);

    table.close();
    return 0;
}
