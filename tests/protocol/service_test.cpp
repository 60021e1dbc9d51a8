// The protocol service on a real LAN segment: this process is the PC (or the device), hand-driven
// sockets on the lab's peer host play the other side.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "callback_recorder.h"
#include "peer_socket.h"
#include "vexo.h"
#include "wire.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Bytes;
using testsupport::CallbackRecorder;
using testsupport::PeerSocket;
using testsupport::ReceivedDatagram;
using testsupport::WireMessage;
using Attributes = std::vector<std::pair<std::string, std::string>>;
using namespace std::string_literals;

// The all-ones address: the discover test expects it in the request's MAC field.
const unsigned char kAnyDevice[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Every list uses the same allocation arguments, and the caller must release it. Lengths narrow to
// the insert signature's types.
AttributeList* makeList(const Attributes& attributes)
{
    AttributeList* list = VEXO_AllocAttributeList(2, kAnyDevice);
    for (const auto& [id, value] : attributes)
        VEXO_InsertAttributeAtTail(list, static_cast<unsigned char>(id.size()), bytes(id),
                                   static_cast<unsigned short>(value.size()), bytes(value));
    return list;
}

// The response copies the request's sequence byte so the service can match it. flags holds only
// the result code, so the 0x10 bit stays clear.
WireMessage responseTo(const ReceivedDatagram& request, std::uint8_t opcode, std::uint8_t resultCode,
                       const Attributes& attributes)
{
    WireMessage m;
    m.opcode = opcode;
    m.sequence = request.bytes.at(5);
    m.flags = resultCode;
    for (const auto& [id, value] : attributes)
        m.entries.push_back({testsupport::bytesOf(id), testsupport::bytesOf(value)});
    return m;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no lab in the environment the test is skipped, not failed.
        lab_ = testsupport::NetworkLab::fromEnvironment();
        if (!lab_)
            GTEST_SKIP() << "needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)";
        // Each test starts with an initialized library and one open service. TearDown closes the
        // service only if the test left it open, then deinitializes.
        ASSERT_EQ(VEXO_Initialize(), 1);
        service_ = VEXO_OpenVEXOService();
        ASSERT_NE(service_, nullptr);
    }
    void TearDown() override
    {
        if (service_ != nullptr)
            VEXO_CloseVEXOService(service_);
        VEXO_Deinitialize();
    }

    // Sends a request built from attributes; the list is released at once, as callers may.
    void send(int opcode, const Attributes& attributes, int timeout, CallbackRecorder* recorder)
    {
        AttributeList* list = makeList(attributes);
        // Any opcode other than discover or get goes out as a set.
        const auto sender = opcode == VEXO_OPCODE_DISCOVER ? VEXO_SendDiscoverRequest
                            : opcode == VEXO_OPCODE_GET    ? VEXO_SendGetRequest
                                                           : VEXO_SendSetRequest;
        // Without a recorder no callback is passed, so the request ends without a report.
        ASSERT_EQ(sender(service_, list, recorder ? CallbackRecorder::callback : nullptr, timeout, recorder), 1);
        VEXO_ReleaseAttributeList(list);
    }

    std::optional<testsupport::NetworkLab> lab_;
    VEXOService* service_ = nullptr;
};

TEST_F(ServiceTest, OnlyOneServiceIsOpenUntilClosedEvenWithoutHandle)
{
    // SetUp already holds the one service, so a second open returns null.
    EXPECT_EQ(VEXO_OpenVEXOService(), nullptr);
    // Closing with a null handle still closes the open service, which is why the next open
    // succeeds.
    VEXO_CloseVEXOService(nullptr);
    VEXOService* second = VEXO_OpenVEXOService();
    ASSERT_NE(second, nullptr);
    VEXO_CloseVEXOService(second);
    // Sends and security calls on a null handle return 0.
    EXPECT_EQ(VEXO_SendGetRequest(nullptr, nullptr, nullptr, 1, nullptr), 0);
    EXPECT_EQ(VEXO_SetSecurity(nullptr, 1, nullptr, 0), 0);
}

TEST_F(ServiceTest, DiscoverReportsEveryDeviceThenTheEndOfTheWindow)
{
    // Both peer sockets bind the device port, and each receives the one broadcast request.
    PeerSocket first(*lab_, VEXO_DEVICE_PORT);
    PeerSocket second(*lab_, VEXO_DEVICE_PORT);
    CallbackRecorder recorder;
    send(VEXO_OPCODE_DISCOVER, {{"\x01\x00\x02"s, ""}, {"\x01\x00\x05"s, ""}, {"\x01\x00\x07"s, ""}}, 150, &recorder);

    const auto request = first.receive();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes.size(), 36u);  // no attribute area, whatever the list holds
    EXPECT_EQ(request->bytes[4], VEXO_OPCODE_DISCOVER);
    // The request's MAC field carries the list's all-ones address.
    EXPECT_EQ(Bytes(request->bytes.begin() + 28, request->bytes.begin() + 34), Bytes(6, 0xFF));
    ASSERT_TRUE(second.receive());

    first.broadcast(responseTo(*request, 2, 0, {{"\x01\x00\x02"s, "\x0A\x0B\x0C"}, {"\x01\x00\x05"s, "TRX-510"},
                                                {"\x01\x00\x07"s, "MAC-1"}}).encode(),
                    request->sourcePort);
    // Waiting for the first report before the second answer fixes the order of the reports.
    recorder.waitFor(1);
    // The second device does not name itself: the list keeps the first one's name.
    second.broadcast(responseTo(*request, 2, 0, {{"\x01\x00\x02"s, "\x0A\x0B"}, {"\x01\x00\x07"s, "MAC-2"}}).encode(),
                     request->sourcePort);

    // Two device reports arrive, then a timeout at the end of the 150 ms window. A discover keeps
    // collecting answers until its deadline.
    const auto reports = recorder.waitFor(3);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].status, VEXO_STATUS_OK);
    EXPECT_EQ(reports[0].attributes,
              (Attributes{{"\x01\x00\x02"s, "\x0A\x0B\x0C"}, {"\x01\x00\x05"s, "TRX-510"}, {"\x01\x00\x07"s, "MAC-1"}}));
    EXPECT_EQ(reports[1].status, VEXO_STATUS_OK);
    // The second report reuses the list: values the second device sent replace the old ones, and
    // the one it left out keeps the first device's value.
    EXPECT_EQ(reports[1].attributes,
              (Attributes{{"\x01\x00\x02"s, "\x0A\x0B"}, {"\x01\x00\x05"s, "TRX-510"}, {"\x01\x00\x07"s, "MAC-2"}}));
    EXPECT_EQ(reports[2].status, VEXO_STATUS_TIMEOUT);
    for (const auto& r : reports)
        EXPECT_EQ(r.opcode, VEXO_OPCODE_DISCOVER);
    // After the end-of-window report, 300 ms pass with no further callback.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(recorder.reports().size(), 3u);  // nothing after the end
}

TEST_F(ServiceTest, GetAndSetEndWithTheStatusOfTheResultCode)
{
    PeerSocket device(*lab_, VEXO_DEVICE_PORT);
    const std::string key = "s3cret";
    // Authenticated mode with this key makes every request carry 0x10 in its flags and an HMAC-MD5
    // digest over the datagram with the digest field zeroed.
    ASSERT_EQ(VEXO_SetSecurity(service_, VEXO_SECURITY_AUTHENTICATED, bytes(key), static_cast<int>(key.size())), 1);

    // These are the same mappings statusForResultCode gives: 1 to 5, 2 to 2, 3 to 6 and 9 to 7.
    const std::pair<std::uint8_t, int> statuses[] = {{0, 0}, {1, 5}, {2, 2}, {3, 6}, {9, 7}};
    for (const int opcode : {VEXO_OPCODE_GET, VEXO_OPCODE_SET}) {
        for (const auto& [resultCode, status] : statuses) {
            SCOPED_TRACE("opcode " + std::to_string(opcode) + " result " + std::to_string(resultCode));
            CallbackRecorder recorder;
            // A set carries a value in the first attribute, and a get sends empty values. The
            // second attribute is empty in both.
            send(opcode, {{"\x0B\x01\x04", opcode == VEXO_OPCODE_SET ? "192.0.2.50" : ""}, {"\x0B\x01\x05", ""}}, 500,
                 &recorder);
            const auto request = device.receive();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->bytes[4], opcode);
            EXPECT_EQ(request->bytes[10], 0x10);  // authenticated, no result code
            Bytes zeroed = request->bytes;
            std::fill(zeroed.begin() + 12, zeroed.begin() + 28, 0);
            EXPECT_EQ(Bytes(request->bytes.begin() + 12, request->bytes.begin() + 28),
                      testsupport::hmacMd5(testsupport::bytesOf(key), zeroed));

            // The response opcode is the request's plus one, and its flags carry the result code
            // under test.
            device.broadcast(
                responseTo(*request, static_cast<std::uint8_t>(opcode + 1), resultCode,
                           {{"\x0B\x01\x04", "198.51.100.2"}, {"\x0B\x01\x05", "255.255.255.0"}})
                    .encode(),
                request->sourcePort);
            const auto reports = recorder.waitFor(1);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].status, status);
            // Only a get with result 0 copies the returned values into the reported list. Sets and
            // failed gets report the second value empty, as it was sent.
            const bool filled = opcode == VEXO_OPCODE_GET && resultCode == 0;
            EXPECT_EQ(reports[0].attributes[1].second, filled ? "255.255.255.0" : "");
        }
    }
}

// In a get's answer, the walk gives a value pointer for every attribute the response returned,
// also for an empty value, and none for one it left out: the request's values are empty, so the
// values alone cannot tell the two apart.
TEST_F(ServiceTest, GetAnswerWalkMarksTheAttributesItLeftOut)
{
    PeerSocket device(*lab_, VEXO_DEVICE_PORT);
    CallbackRecorder recorder;
    // The device never answers the third ID.
    send(VEXO_OPCODE_GET, {{"\x0B\x01\x01", ""}, {"\x0B\x01\x07", ""}, {"\x63\x09\x09", ""}, {"\x0B\x00\x02", ""}},
         500, &recorder);
    const auto request = device.receive();
    ASSERT_TRUE(request);
    device.broadcast(responseTo(*request, VEXO_OPCODE_GET + 1, 0,
                                {{"\x0B\x01\x01", "TRX510"}, {"\x0B\x01\x07", ""}, {"\x0B\x00\x02", "1"}})
                         .encode(),
                     request->sourcePort);
    const auto reports = recorder.waitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, VEXO_STATUS_OK);
    EXPECT_EQ(reports[0].attributes,
              (Attributes{{"\x0B\x01\x01", "TRX510"}, {"\x0B\x01\x07", ""}, {"\x63\x09\x09", ""}, {"\x0B\x00\x02", "1"}}));
    // The second and third values are both empty. Only the pointer shows the second was returned
    // and the third left out.
    EXPECT_EQ(reports[0].valuePointers, (std::vector<bool>{true, true, false, true}));
}

TEST_F(ServiceTest, ResponsesThatMatchNoRequestAreIgnored)
{
    PeerSocket device(*lab_, VEXO_DEVICE_PORT);
    // otherPort sends from a port other than VEXO_DEVICE_PORT, so its otherwise correct response
    // is not accepted.
    PeerSocket otherPort(*lab_, 0);
    CallbackRecorder recorder;
    send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 500, &recorder);
    const auto request = device.receive();
    ASSERT_TRUE(request);

    const Attributes answer{{"\x0B\x00\x01"s, "2"}};
    otherPort.broadcast(responseTo(*request, 6, 0, answer).encode(), request->sourcePort);
    // This one comes from the right port, but its sequence is one past the request's, so no
    // outstanding request matches.
    WireMessage unmatched = responseTo(*request, 6, 0, answer);
    ++unmatched.sequence;
    device.broadcast(unmatched.encode(), request->sourcePort);
    WireMessage malformed = responseTo(*request, 6, 0, {});
    malformed.rawArea = {3, 11, 0, 1, 0, 40, '2'};  // runs past the datagram
    device.broadcast(malformed.encode(), request->sourcePort);
    std::this_thread::sleep_for(600ms);  // the receive thread takes one datagram per 100 ms
    EXPECT_TRUE(recorder.reports().empty());

    // Only the correct response, from the device port with the request's sequence, produces a
    // report, and exactly one.
    device.broadcast(responseTo(*request, 6, 0, answer).encode(), request->sourcePort);
    const auto reports = recorder.waitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].attributes, answer);
}

TEST_F(ServiceTest, SequenceWrapsAfter256Requests)
{
    PeerSocket device(*lab_, VEXO_DEVICE_PORT);
    for (int k = 0; k < 258; ++k) {
        // Each request has a 1 ms timeout and no recorder, so it expires quietly but still uses up
        // a sequence number.
        send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 1, nullptr);
        const auto request = device.receive();
        ASSERT_TRUE(request) << "request " << k;
        // k = 256 and k = 257 expect bytes 0 and 1, so the sequence wraps at 256.
        ASSERT_EQ(request->bytes[5], k % 256) << "request " << k;
    }
}

TEST_F(ServiceTest, TimeOutArrivesFromTheLibrarysOwnThread)
{
    CallbackRecorder recorder;
    send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 30, &recorder);  // nobody answers
    const auto reports = recorder.waitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, VEXO_STATUS_TIMEOUT);
    EXPECT_EQ(reports[0].opcode, VEXO_OPCODE_GET);
    // The timeout callback runs on a thread other than the test's.
    EXPECT_NE(reports[0].thread, std::this_thread::get_id());
}

TEST_F(ServiceTest, CloseDiscardsOutstandingRequestsWithoutCallbacks)
{
    CallbackRecorder recorder;
    // Both timeouts, 10 ms each, would fire well within the 300 ms wait below.
    send(VEXO_OPCODE_DISCOVER, {}, 10, &recorder);
    send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 10, &recorder);
    // Closing drops both requests before their timeouts fire, and no callback runs afterwards.
    VEXO_CloseVEXOService(service_);
    service_ = nullptr;
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(recorder.reports().empty());
    // Reopening works after the close, and TearDown closes this new service.
    service_ = VEXO_OpenVEXOService();
    EXPECT_NE(service_, nullptr);
}

TEST_F(ServiceTest, BindingToAnUnknownAdapterChangesNothing)
{
    PeerSocket device(*lab_, VEXO_DEVICE_PORT);
    // An unknown adapter name is refused with 0.
    EXPECT_EQ(VEXO_ListenAdapter(service_, "no-such-adapter", nullptr, nullptr), 0);
    EXPECT_EQ(VEXO_BindAdapter(service_, "lo"), 0);  // not Ethernet
    // After both refused calls, requests still reach the device, so neither call changed the
    // binding.
    send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 100, nullptr);
    EXPECT_TRUE(device.receive());

    // Binding to the lab's adapter succeeds, and a full request and response round trip still
    // reports OK.
    ASSERT_EQ(VEXO_BindAdapter(service_, lab_->adapter.c_str()), 1);
    CallbackRecorder recorder;
    send(VEXO_OPCODE_GET, {{"\x0B\x00\x01"s, ""}}, 300, &recorder);
    const auto request = device.receive();
    ASSERT_TRUE(request);
    device.broadcast(responseTo(*request, 6, 0, {{"\x0B\x00\x01"s, "1"}}).encode(), request->sourcePort);
    const auto reports = recorder.waitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, VEXO_STATUS_OK);
}

// ---- Device role ----

struct HandledRequest {
    int opcode = 0;
    int status = 0;
    Attributes attributes;
};

// The service's callback thread and the test both use this. mutex guards handled, changed wakes
// the waiting test, and handler reads resultCode for every reply.
struct Device {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HandledRequest> handled;
    int resultCode = 0;

    // Answers every request with its own attributes, values replaced by "v:" + the ID's last byte.
    static int handler(VEXOService* service, void* user, int opcode, AttributeList* list)
    {
        auto* self = static_cast<Device*>(user);
        // The response starts empty and gets one attribute per request attribute. For an ID ending
        // in byte 4 the answer is "v:4", and an empty ID gives "v:0".
        AttributeList* response = VEXO_DuplicateResponse(nullptr, list);
        const auto attributes = testsupport::attributesOf(list);
        for (const auto& [id, value] : attributes) {
            const std::string answer = "v:" + std::to_string(id.empty() ? 0 : int(id.back()));
            VEXO_InsertAttributeAtTail(response, static_cast<unsigned char>(id.size()), bytes(id),
                                       static_cast<unsigned short>(answer.size()), bytes(answer));
        }
        const auto reply = opcode == VEXO_OPCODE_DISCOVER ? VEXO_SendDiscoverResponse
                           : opcode == VEXO_OPCODE_GET    ? VEXO_SendGetResponse
                                                          : VEXO_SendSetResponse;
        // The reply goes out before handled is filled, so the test can receive the datagram first.
        // That is why it waits on changed.
        reply(service, self->resultCode, response);
        VEXO_ReleaseAttributeList(response);
        std::lock_guard lock(self->mutex);
        // The stored status is the request list's response code, which the digest test reads as
        // whether verification passed.
        self->handled.push_back({opcode, VEXO_GetResponseCode(list), attributes});
        self->changed.notify_all();
        return 0;
    }
};

TEST_F(ServiceTest, DeviceRoleAnswersEachRequestKindToTheRequestersPort)
{
    Device device;
    // Result code 3 must show up as flags byte 3 in every response.
    device.resultCode = 3;
    ASSERT_EQ(VEXO_ListenAdapter(service_, lab_->adapter.c_str(), Device::handler, &device), 1);
    PeerSocket client(*lab_, 0);

    struct Exchange {
        std::uint8_t opcode;
        std::uint8_t sequence;
        std::size_t responseSize;
        Attributes expectedRequest;
    };
    // A discover response is the header alone. In the get response the first entry is 1 + 3 + 2 +
    // 3 = 9 bytes with value "v:4", and the second is 1 + 2 + 2 + 3 = 8 bytes with value "v:3".
    // The set response has the fixed 42 bytes. Sequence 255 checks the highest sequence byte.
    const Exchange exchanges[] = {
        {VEXO_OPCODE_DISCOVER, 7, 36, {}},
        {VEXO_OPCODE_GET, 42, 36 + (1 + 3 + 2 + 3) + (1 + 2 + 2 + 3), {{"\x0B\x01\x04", ""}, {"\x0C\x03", ""}}},
        {VEXO_OPCODE_SET, 255, 42, {{"\x0A\x01\x03", "save"}}},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE("opcode " + std::to_string(e.opcode));
        WireMessage request;
        request.opcode = e.opcode;
        request.sequence = e.sequence;
        // Only get requests go out in the short form without values.
        request.shortEntries = e.opcode == VEXO_OPCODE_GET;
        for (const auto& [id, value] : e.expectedRequest)
            request.entries.push_back({testsupport::bytesOf(id), testsupport::bytesOf(value)});
        client.broadcast(request.encode(), VEXO_DEVICE_PORT);

        const auto response = client.receive();
        ASSERT_TRUE(response);
        // The response comes from the device port back to the client's own port.
        EXPECT_EQ(response->sourcePort, VEXO_DEVICE_PORT);
        EXPECT_EQ(response->bytes[4], e.opcode + 1);
        EXPECT_EQ(response->bytes[5], e.sequence);
        EXPECT_EQ(response->bytes[10], 3);
        EXPECT_EQ(Bytes(response->bytes.begin() + 28, response->bytes.begin() + 34),
                  (Bytes{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01}));  // the adapter's own MAC
        EXPECT_EQ(response->bytes.size(), e.responseSize);

        std::unique_lock lock(device.mutex);
        // The handler records only after replying, so the test waits up to 3 s for that record.
        ASSERT_TRUE(device.changed.wait_for(lock, 3s, [&] { return !device.handled.empty(); }));
        EXPECT_EQ(device.handled.back().opcode, e.opcode);
        EXPECT_EQ(device.handled.back().attributes, e.expectedRequest);
        device.handled.clear();
    }
}

TEST_F(ServiceTest, DeviceRoleRecordsWhetherTheDigestVerified)
{
    Device device;
    ASSERT_EQ(VEXO_ListenAdapter(service_, lab_->adapter.c_str(), Device::handler, &device), 1);
    PeerSocket client(*lab_, 0);

    struct Case {
        const char* name;
        std::uint8_t serviceMode;
        std::string serviceKey;
        bool signRequest;
        std::string requestKey;
        int status;
    };
    // Status is 0 when the digest checks out, or when neither side uses one, and 1 otherwise. A
    // missing digest fails under mode 1. Under mode 0, a digest made with a key other than the
    // service's empty one fails.
    const Case cases[] = {
        {"right key", 1, "pw", true, "pw", 0},
        {"wrong key", 1, "pw", true, "nope", 1},
        {"no digest where one is required", 1, "pw", false, "", 1},
        {"empty keys on both sides", 1, "", true, "", 0},
        {"no security, no digest", 0, "", false, "", 0},
        {"no security, digest with another key", 0, "", true, "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Security is reset on the same service for each case, and the call's result is not
        // checked.
        VEXO_SetSecurity(service_, c.serviceMode, bytes(c.serviceKey), static_cast<int>(c.serviceKey.size()));
        WireMessage request;
        request.opcode = VEXO_OPCODE_GET;
        request.shortEntries = true;
        request.entries = {{{11, 1, 1}, {}}};
        // 0x10 in the flags marks the request as signed.
        request.flags = c.signRequest ? 0x10 : 0;
        const Bytes key = testsupport::bytesOf(c.requestKey);
        // encode adds a digest only when it is given a key pointer.
        client.broadcast(request.encode(c.signRequest ? &key : nullptr), VEXO_DEVICE_PORT);
        // Every case gets a response, even when the digest fails; only the recorded status
        // differs.
        ASSERT_TRUE(client.receive());
        std::unique_lock lock(device.mutex);
        ASSERT_TRUE(device.changed.wait_for(lock, 3s, [&] { return !device.handled.empty(); }));
        EXPECT_EQ(device.handled.back().status, c.status);
        device.handled.clear();
    }

    // A malformed request never reaches the handler.
    WireMessage malformed;
    malformed.opcode = VEXO_OPCODE_SET;
    // An entry length of 2 is below the 5-byte header of a two-byte ID. The request is dropped, so
    // no response comes within 500 ms and the handler is never called.
    malformed.rawArea = {2, 10, 1, 0, 2};
    client.broadcast(malformed.encode(), VEXO_DEVICE_PORT);
    EXPECT_FALSE(client.receive(500ms));
    std::lock_guard lock(device.mutex);
    EXPECT_TRUE(device.handled.empty());
}

}  // namespace
