// The device client against trx510-emu, over the veth pair of the test network namespaces.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "client/device_client.h"
#include "emulator_process.h"

namespace {

using emulatortest::EmulatorProcess;
using Results = std::vector<std::string>;

// Two locally administered MAC addresses, one per emulator; the text forms go to the emulator's
// --mac option.
constexpr CDeviceClient::Mac kMacA = {0x02, 0x00, 0x5E, 0x00, 0x10, 0x01};
constexpr CDeviceClient::Mac kMacB = {0x02, 0x00, 0x5E, 0x00, 0x10, 0x02};
constexpr const char* kMacAText = "02:00:5E:00:10:01";
constexpr const char* kMacBText = "02:00:5E:00:10:02";
constexpr unsigned kShortWait = 1000;  // for answers that are not expected

// One get of the IDs; the result code goes to *result when asked for.
Results get(CDeviceClient& client, std::initializer_list<const char*> ids, unsigned wait = 5000,
            int* result = nullptr)
{
    // Attributes are queued on the client and sent by the Get that follows; a get passes an empty
    // value.
    for (const char* id : ids)
        client.AddAttribute(id, "");
    // Results come back flat, as id and value alternating, as the expectations below show.
    Results results;
    const int code = client.Get(results, wait);
    if (result != nullptr)
        *result = code;
    return results;
}

// Returns Set's result code; the device status is read separately through LastStatus.
int set(CDeviceClient& client, std::initializer_list<std::pair<const char*, const char*>> values)
{
    for (const auto& [id, value] : values)
        client.AddAttribute(id, value);
    return client.Set();
}

// The pointer is valid only while devices is unchanged; nullptr when no entry has the MAC.
const DeviceEntry* find(const std::vector<DeviceEntry>& devices, const CDeviceClient::Mac& mac)
{
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const DeviceEntry& d) { return d.mac == mac; });
    return it == devices.end() ? nullptr : &*it;
}

TEST(DeviceClient, DiscoverListsEveryDeviceOnceAndGetReachesOnlyTheAddressedOne)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText, "--duplicate"});
    EmulatorProcess other(lab, {"--mac", kMacBText, "--name", "XR-300 Access Point", "--groups", "10,11"});
    ASSERT_TRUE(router.ready());
    ASSERT_TRUE(other.ready());

    CDeviceClient client;
    // Seeded with a stale entry: the size check below passes only if Discover replaces the list
    // rather than appending to it.
    std::vector<DeviceEntry> devices = {DeviceEntry{"stale", {}, {}, "left from before", {}}};
    EXPECT_EQ(client.Discover(devices), 0);

    ASSERT_EQ(devices.size(), 2u);  // the duplicate answer adds nothing
    const DeviceEntry* trx = find(devices, kMacA);
    const DeviceEntry* xr = find(devices, kMacB);
    ASSERT_NE(trx, nullptr);
    ASSERT_NE(xr, nullptr);
    EXPECT_NE(trx->name.find("TRX-510"), std::string::npos);
    EXPECT_EQ(trx->groups, "101112");
    EXPECT_EQ(trx->ipAddress, (std::array<std::uint8_t, 4>{192, 0, 2, 2}));
    EXPECT_EQ(xr->name, "XR-300 Access Point");
    // groups is the group numbers run together: --groups 10,11 gives "1011".
    EXPECT_EQ(xr->groups, "1011");
    EXPECT_NE(router.log().find("discover seq=0 result=0 (sent twice)"), std::string::npos) << router.log();

    client.SetDeviceMac(kMacA);
    // Mode 1 with an empty password, which this emulator (started without --password) answers.
    client.SetPassword(1, "");
    EXPECT_EQ(get(client, {"11.1.1"}), (Results{"11.1.1", "TRX510"}));
    // The second emulator also receives the get, and its log shows it dropped the request rather
    // than answering it.
    EXPECT_TRUE(other.waitForLog(std::string("ignored: addressed to ") + kMacAText, std::chrono::seconds(5)));
}

TEST(DeviceClient, NoDeviceLeavesTheListEmptyAndGetWithoutAnswer)
{
    REQUIRE_PEER_LAB(lab);
    CDeviceClient client;
    std::vector<DeviceEntry> devices;
    // With no emulator running, Discover still returns 0 and leaves the list empty.
    EXPECT_EQ(client.Discover(devices), 0);
    EXPECT_TRUE(devices.empty());

    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");
    int result = 0;
    EXPECT_TRUE(get(client, {"11.1.1"}, kShortWait, &result).empty());
    // No answer is kNoAnswer from Get, and LastStatus then reads -1.
    EXPECT_EQ(result, CDeviceClient::kNoAnswer);
    EXPECT_EQ(client.LastStatus(), -1);
}

TEST(DeviceClient, AnswerAfterTheDiscoverWindowDoesNotReachTheCallersList)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess late(lab, {"--mac", kMacAText, "--delay-ms", "6000"});
    ASSERT_TRUE(late.ready());

    CDeviceClient client;
    std::vector<DeviceEntry> devices;
    // Discover returns before the delayed answer is sent; the list it filled must not change
    // afterwards.
    client.Discover(devices);
    EXPECT_TRUE(devices.empty());

    // The answer goes out a second after the window; give the client time to take it in.
    ASSERT_TRUE(late.waitForLog("discover seq=0 result=0", std::chrono::seconds(10)));
    // Half a second for the client to take in the late packet; had it written into the caller's
    // vector, devices would no longer be empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(devices.empty());
}

TEST(DeviceClient, LoginPatternWithTheFactoryPasswordThroughTheWaitSeam)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText});
    ASSERT_TRUE(router.ready());

    std::atomic<int> waits = 0;
    // The wait seam wraps the client's event wait; counting calls shows that one get waits exactly
    // once.
    CDeviceClient client([&waits](AutoResetEvent& event, std::chrono::milliseconds timeout) {
        ++waits;
        return event.Wait(timeout);
    });
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");
    int result = -1;
    const Results results = get(client, {"11.1.1"}, 10000, &result);
    EXPECT_EQ(results, (Results{"11.1.1", "TRX510"}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(waits, 1);
    EXPECT_NE(router.log().find("get seq=0 ids=11.1.1 digest=ok result=0"), std::string::npos) << router.log();
}

TEST(DeviceClient, OnlyTheRightPasswordIsAnswered)
{
    REQUIRE_PEER_LAB(lab);
    const std::string password = "s3cret \xC3\x84";  // "s3cret Ä": the key is its Windows-1252 bytes
    EmulatorProcess router(lab, {"--mac", kMacAText, "--password", password});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    client.SetDeviceMac(kMacA);

    struct Attempt {
        int mode;
        std::string password;
    };
    // Three wrong attempts: no password, a similar password, and the right password with mode 0.
    // Each must go unanswered with VEXO_STATUS_RESULT_1 as the result.
    for (const Attempt& wrong : {Attempt{1, ""}, Attempt{1, "s3cret A"}, Attempt{0, password}}) {
        client.SetPassword(wrong.mode, wrong.password);
        int result = 0;
        EXPECT_TRUE(get(client, {"11.0.1"}, kShortWait, &result).empty()) << wrong.password;
        EXPECT_EQ(result, VEXO_STATUS_RESULT_1) << wrong.password;
    }
    client.SetPassword(1, "s3cret A");
    // A set with the wrong password returns 1, and its value must not reach the emulator's log.
    EXPECT_EQ(set(client, {{"12.3.1.5", "intruder"}}), 1);
    EXPECT_EQ(client.LastStatus(), VEXO_STATUS_RESULT_1);

    client.SetPassword(1, password);
    EXPECT_EQ(get(client, {"11.0.1", "12.3.1.5"}), (Results{"11.0.1", "2", "12.3.1.5", "Tarvex"}));

    const std::string log = router.log();
    EXPECT_NE(log.find("digest=bad result=1"), std::string::npos) << log;
    // Neither the password nor the refused value may appear anywhere in the emulator log.
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(log.find("intruder"), std::string::npos) << log;
}

TEST(DeviceClient, GetArrayFollowsTheRequestAndKeepsMissingValuesEmpty)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText, "--groups", "10,11"});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");

    // Results follow the request order, and IDs without a value, such as 99.1 here, keep their
    // place with an empty value.
    EXPECT_EQ(get(client, {"11.1.4", "12.3.1.5", "11.0.2", "99.1", "10.1.2"}),
              (Results{"11.1.4", "0.0.0.0", "12.3.1.5", "", "11.0.2", "1", "99.1", "", "10.1.2", "50"}));
}

TEST(DeviceClient, WanStateFollowsTheEmulatedCable)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");
    EXPECT_EQ(get(client, {"11.0.2", "11.0.1", "11.1.2"}), (Results{"11.0.2", "1", "11.0.1", "2", "11.1.2", "2"}));

    // SIGUSR1 makes the emulator unplug its emulated WAN cable; the same three IDs must then read
    // differently.
    router.signal(SIGUSR1);
    ASSERT_TRUE(router.waitForLog("WAN cable unplugged", std::chrono::seconds(5)));
    EXPECT_EQ(get(client, {"11.0.2", "11.0.1", "11.1.2"}), (Results{"11.0.2", "0", "11.0.1", "0", "11.1.2", "1"}));
}

TEST(DeviceClient, SetResultCodesAndTextInTheCodePage)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");

    // The UTF-8 value is sent in the client's code page and comes back unchanged on the get.
    EXPECT_EQ(set(client, {{"12.3.1.5", "Caf\xC3\xA9 \xE2\x82\xAC"}, {"11.1.7", ""}}), 0);
    EXPECT_EQ(client.LastStatus(), VEXO_STATUS_OK);
    EXPECT_EQ(get(client, {"12.3.1.5", "11.1.7"}), (Results{"12.3.1.5", "Caf\xC3\xA9 \xE2\x82\xAC", "11.1.7", ""}));

    // A character the code page lacks arrives as "?".
    EXPECT_EQ(set(client, {{"12.3.2.4.2", "\xCE\xA9mega"}}), 0);
    EXPECT_EQ(get(client, {"12.3.2.4.2"}), (Results{"12.3.2.4.2", "?mega"}));

    struct Refused {
        const char* id;
        const char* value;
        int status;
    };
    // Each set pairs a valid change with a refused ID. LastStatus gives that refusal, and the
    // final get shows that the valid change was not applied either.
    for (const Refused& refused : {Refused{"11.0.2", "0", VEXO_STATUS_RESULT_2},
                                   Refused{"11.1.11", "yes", VEXO_STATUS_RESULT_3}}) {
        EXPECT_EQ(set(client, {{"12.3.1.5", "changed"}, {refused.id, refused.value}}), 1) << refused.id;
        EXPECT_EQ(client.LastStatus(), refused.status) << refused.id;
    }
    EXPECT_EQ(get(client, {"12.3.1.5"}), (Results{"12.3.1.5", "Caf\xC3\xA9 \xE2\x82\xAC"}));
}

TEST(DeviceClient, SaveRestartAndReadBackLosesUnsavedChanges)
{
    REQUIRE_PEER_LAB(lab);
    const emulatortest::ScratchDir scratch;
    const std::string state = (scratch / "state.json").string();
    CDeviceClient client;
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");
    {
        // The emulator keeps its state in the scratch file and stays silent for 2 s after the
        // restart attribute.
        EmulatorProcess router(lab, {"--mac", kMacAText, "--state", state, "--restart-seconds", "2"});
        ASSERT_TRUE(router.ready());

        EXPECT_EQ(set(client, {{"12.3.1.5", "Saved"}}), 0);
        EXPECT_EQ(set(client, {{"10.1.3", "save"}}), 0);
        EXPECT_EQ(set(client, {{"11.1.1", "Unsaved"}}), 0);
        EXPECT_EQ(set(client, {{"10.1.1", "restart"}}), 0);

        int result = 0;
        // A get during the restart gets no answer at all.
        EXPECT_TRUE(get(client, {"12.3.1.5"}, kShortWait, &result).empty());  // restarting: silent
        ASSERT_TRUE(router.waitForLog("restart: up again", std::chrono::seconds(10)));
        // 11.1.1 is back at its earlier value because its change came after the save.
        EXPECT_EQ(get(client, {"12.3.1.5", "11.1.1"}), (Results{"12.3.1.5", "Saved", "11.1.1", "TRX510"}));
    }
    // Once the emulator process has ended, the state file still holds the saved value.
    EXPECT_NE(emulatortest::readFile(state).find("\"Saved\""), std::string::npos);

    // A new emulator process on the same state file comes up with the saved settings.
    EmulatorProcess again(lab, {"--mac", kMacAText, "--state", state});
    ASSERT_TRUE(again.ready());
    EXPECT_EQ(get(client, {"12.3.1.5"}), (Results{"12.3.1.5", "Saved"}));
}

TEST(DeviceClient, ResetForgetsPasswordDeviceAndUnsentAttributes)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText, "--password", "pw"});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    client.SetPassword(1, "pw");
    client.SetDeviceMac(kMacA);
    client.AddAttribute("11.1.4", "");

    // Reset drops the password, the device MAC and the queued attribute, but the client stays open
    // and needs SetDeviceMac again.
    client.Reset();
    ASSERT_TRUE(client.IsOpen());
    client.SetDeviceMac(kMacA);
    EXPECT_TRUE(get(client, {"11.1.1"}, kShortWait).empty());  // no password: no digest
    EXPECT_EQ(client.LastStatus(), VEXO_STATUS_RESULT_1);

    client.SetPassword(1, "pw");
    EXPECT_EQ(get(client, {"11.1.1"}), (Results{"11.1.1", "TRX510"}));
}

TEST(DeviceClient, SlowAndLostAnswers)
{
    REQUIRE_PEER_LAB(lab);
    CDeviceClient client;
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "");
    {
        // Answers come 1.5 s late, so a 500 ms Get gives up, and its answer arrives while the next
        // get waits.
        EmulatorProcess slow(lab, {"--mac", kMacAText, "--delay-ms", "1500"});
        ASSERT_TRUE(slow.ready());
        Results first;
        client.AddAttribute("11.1.1", "");
        EXPECT_EQ(client.Get(first, 500), CDeviceClient::kNoAnswer);
        EXPECT_TRUE(first.empty());

        // The first answer arrives while the second request waits: it must not stand in for it.
        int result = -1;
        EXPECT_EQ(get(client, {"11.1.3"}, 5000, &result), (Results{"11.1.3", "1"}));
        EXPECT_EQ(result, 0);
        // The late answer must not be written into the results of the Get that already returned.
        EXPECT_TRUE(first.empty());
    }
    {
        // Every second request is dropped, so the two gets and then the two sets alternate between
        // answered and unanswered.
        EmulatorProcess lossy(lab, {"--mac", kMacAText, "--drop-every", "2"});
        ASSERT_TRUE(lossy.ready());
        EXPECT_EQ(get(client, {"11.1.1"}).size(), 2u);
        EXPECT_TRUE(get(client, {"11.1.1"}, kShortWait).empty());
        EXPECT_EQ(set(client, {{"11.1.1", "x"}}), 0);
        EXPECT_EQ(set(client, {{"11.1.1", "y"}}), 1);  // dropped: the library gives up after 5 s
        EXPECT_EQ(client.LastStatus(), VEXO_STATUS_TIMEOUT);
        EXPECT_NE(lossy.log().find("ignored: dropped (1 in 2 requests)"), std::string::npos) << lossy.log();
    }
}

}  // namespace

TEST(DeviceClient, ObserverHearsEachCallWithItsIdsAndOutcome)
{
    REQUIRE_PEER_LAB(lab);
    EmulatorProcess router(lab, {"--mac", kMacAText, "--password", "pw"});
    ASSERT_TRUE(router.ready());
    CDeviceClient client;
    std::vector<CDeviceClient::Exchange> heard;
    // The observer keeps a copy of each exchange, which is checked once all calls are done.
    client.SetObserver([&](const CDeviceClient::Exchange& exchange) { heard.push_back(exchange); });

    std::vector<DeviceEntry> devices;
    client.Discover(devices);
    client.SetDeviceMac(kMacA);
    // A wrong password, so this get is answered with a refusal status rather than values.
    client.SetPassword(1, "wrong");
    get(client, {"11.0.1", "11.0.2"}, kShortWait);
    client.SetPassword(1, "pw");
    set(client, {{"12.3.1.5", "secret-name"}});
    // Attributes collected and then dropped by a reset are not told with the next call.
    client.AddAttribute("10.1.1", "");
    client.Reset();
    client.SetDeviceMac(kMacA);
    client.SetPassword(1, "pw");
    get(client, {"11.1.1"});

    using Kind = CDeviceClient::Exchange::Kind;
    // Four exchanges: discover, the refused get, the set, and the get after the reset. The reset
    // and the dropped 10.1.1 add none.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].kind, Kind::Discover);
    EXPECT_EQ(heard[0].devices, 1u);
    // took covers the whole discover window, so it is at least 4 s here even though a device
    // answered.
    EXPECT_GE(heard[0].took, std::chrono::milliseconds(4000));
    EXPECT_EQ(heard[1].kind, Kind::Get);
    EXPECT_EQ(heard[1].ids, (std::vector<std::string>{"11.0.1", "11.0.2"}));
    // The wrong password shows as the exchange's status, not as a missing exchange.
    EXPECT_EQ(heard[1].status, VEXO_STATUS_RESULT_1);
    EXPECT_EQ(heard[2].kind, Kind::Set);
    EXPECT_EQ(heard[2].ids, (std::vector<std::string>{"12.3.1.5"}));
    EXPECT_EQ(heard[2].status, VEXO_STATUS_OK);
    EXPECT_EQ(heard[3].ids, (std::vector<std::string>{"11.1.1"}));
    EXPECT_EQ(heard[3].status, VEXO_STATUS_OK);
}
