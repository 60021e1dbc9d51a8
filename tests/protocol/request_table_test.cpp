/*
 * Drives vexo::RequestTable and vexo::ServiceCore without a network. prepareRequest records a
 * request under the next sequence number, and handleDatagram feeds in a response as if from the
 * device port. record counts each callback into a Calls object. The table is a process-wide
 * singleton, so the test opens it, checks that discardAll keeps it open and sweeping, and closes
 * it again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "datagram.h"
#include "vexo_service.h"

namespace {

struct Calls {
    int count = 0;
    int lastStatus = -1;
    // This is fulfilled on the first timeout status; a second timeout on the same Calls would make
    // set_value throw.
    std::promise<int> timedOut;
};

int record(VEXOService*, void* userData, int, AttributeList* list)
{
    auto& calls = *static_cast<Calls*>(userData);
    ++calls.count;
    calls.lastStatus = list->status;
    if (list->status == VEXO_STATUS_TIMEOUT)
        calls.timedOut.set_value(list->status);
    return 0;
}

std::vector<std::uint8_t> setResponse(std::uint8_t sequence)
{
    AttributeList list;
    // The list is empty because set responses encode six zero bytes whatever the list holds.
    return *vexo::encodeDatagram(list, vexo::kSetResponse, sequence, 0, vexo::Security{});
}

TEST(RequestTable, DiscardAllDropsRequestsSilentlyAndKeepsTheTableAndItsSweep)
{
    auto& table = vexo::RequestTable::instance();
    ASSERT_TRUE(table.open());
    vexo::ServiceCore core(nullptr);
    AttributeList list;
    list.attributes.push_back({{10, 1, 3}, {'s', 'a', 'v', 'e'}});

    Calls discarded;
    ASSERT_TRUE(core.prepareRequest(vexo::kSetRequest, list, record, 1000, &discarded));  // sequence 0
    table.discardAll();
    // After discardAll no request has sequence 0, so this response finds no match and record never
    // runs.
    core.handleDatagram(setResponse(0), vexo::kDevicePort);
    EXPECT_EQ(discarded.count, 0);

    // Still open: a second open fails, new requests are recorded and answered.
    EXPECT_FALSE(table.open());
    Calls answered;
    ASSERT_TRUE(core.prepareRequest(vexo::kSetRequest, list, record, 1000, &answered));  // sequence 1
    core.handleDatagram(setResponse(1), vexo::kDevicePort);
    EXPECT_EQ(answered.count, 1);
    EXPECT_EQ(answered.lastStatus, VEXO_STATUS_OK);

    // The sweep goes on: a request already past its deadline ends with a time-out.
    Calls expiring;
    auto timedOut = expiring.timedOut.get_future();
    // A timeout of 0 is already past, so only the table's sweep can end this request. The future
    // waits up to 5 seconds for it.
    ASSERT_TRUE(core.prepareRequest(vexo::kSetRequest, list, record, 0, &expiring));
    EXPECT_EQ(timedOut.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(discarded.count, 0);

    table.close();
    // A successful reopen after close shows the table was really closed, leaving it free for later
    // tests.
    EXPECT_TRUE(table.open());
    table.close();
}

}  // namespace
