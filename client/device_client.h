#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/auto_reset_event.h"
#include "client/device_entry.h"
#include "platform/code_page.h"
#include "vexo.h"

// The wizard's access to the router: discover, get and set on plain texts, as blocking calls or
// in halves (start, then finish once the completion hook has run or the wait is over) for a
// caller that waits its own way. All calls come from one thread; the library's callbacks only
// fill what the finishing call reads.
class CDeviceClient {
public:
    // How a call waits for its answer. The default blocks the calling thread; a window can pass
    // one that keeps painting while it waits. Returns true when the event was signalled.
    using WaitFunction = std::function<bool(AutoResetEvent& event, std::chrono::milliseconds timeout)>;

    using Mac = std::array<std::uint8_t, 6>;

    static constexpr std::chrono::milliseconds kDiscoverWindow{5000};
    static constexpr int kDiscoverTimeout = 5000;  // library units of 10 ms
    static constexpr int kSetTimeout = 500;
    static constexpr std::chrono::milliseconds kSetWait{7000};
    // Get's result when no answer reached it within its wait.
    static constexpr int kNoAnswer = VEXO_STATUS_TIMEOUT;

    // Texts travel in the code page given, by default the machine's ANSI code page.
    explicit CDeviceClient(WaitFunction wait = {}, std::optional<unsigned> codePage = std::nullopt);
    ~CDeviceClient();
    CDeviceClient(const CDeviceClient&) = delete;
    CDeviceClient& operator=(const CDeviceClient&) = delete;

    // Re-opens the service and forgets password, device and pending work.
    void Reset();

    // Sends every later request from this adapter instead of from any address.
    bool BindAdapter(const std::string& adapterName);

    // Sends every later discovery out on each of these adapters in turn, a window each, so that a
    // PC with several wired adapters finds the router on whichever leads to it; the answers tell
    // the adapter (DeviceEntry::adapter), and an adapter that cannot be bound is passed over. With
    // `sought`, the turns end at the first adapter on which a sought device answered. Afterwards
    // requests leave through the last adapter bound. Reset forgets them.
    using DeviceTest = std::function<bool(const DeviceEntry&)>;
    void SetDiscoveryAdapters(std::vector<std::string> adapterNames, DeviceTest sought = {});

    // securityMode 0 sends no digest, 1 signs with the password's bytes in the code page.
    void SetPassword(int securityMode, const std::string& password);
    void SetDeviceMac(const Mac& mac);

    // Broadcasts a discovery and collects the answers for the whole window, one entry per MAC.
    // Returns whether the library ended the discovery within the window (normally 0).
    int Discover(std::vector<DeviceEntry>& deviceList);

    // Appends an attribute to the next request; an empty value asks for the attribute in a get.
    // 0 when the ID or value cannot be carried.
    int AddAttribute(const std::string& id, const std::string& value);

    // Sends the collected attributes as a get and waits at most `wait` ms. On an answer results
    // holds ID, value, ID, value ... in request order and the result is 0; without one it is
    // empty and the result is the library status that ended the request, or kNoAnswer.
    int Get(std::vector<std::string>& results, unsigned wait);

    // Sends the collected attributes as a set and waits for the answer: 0 accepted, 1 otherwise
    // (refused, or no answer).
    int Set();

    // The halves of Reset, Discover, Get and Set. Between a start and its finish the caller waits
    // at most kResetPause, kDiscoverWindow, the get's wait or kSetWait; the finish is due however
    // the wait ended (it abandons a request still outstanding).
    static constexpr std::chrono::milliseconds kResetPause{500};
    void StartReset();
    void FinishReset();
    void StartDiscover();
    // After each window of a discovery: true when it went out on the next of the discovery
    // adapters, whose window the caller waits for too.
    bool NextDiscoverRound();
    int FinishDiscover(std::vector<DeviceEntry>& deviceList);
    void StartGet(unsigned wait);
    int FinishGet(std::vector<std::string>& results);
    void StartSet();
    int FinishSet();
    // Forgets the attributes collected for the next request, which will not be sent.
    void AbandonRequest();
    // Runs on a library thread when the answer a started get or set waits for is in. It is
    // dropped by every finish: after the finish it is never called.
    void SetCompletionHook(std::function<void()> hook);

    // The library status of the last get or set answer (VEXO_STATUS_...), -1 when none came.
    int LastStatus() const;

    // One finished call, for whoever follows the road (an unattended run prints them). Values
    // are left out: they carry passwords and keys.
    struct Exchange {
        enum class Kind { Discover, Get, Set } kind = Kind::Get;
        std::vector<std::string> ids;  // in request order; empty for a discovery
        int status = -1;               // VEXO_STATUS_..., -1 when no answer came
        std::size_t devices = 0;       // devices that answered a discovery
        std::chrono::milliseconds took{0};
    };
    // Called on the calling thread after each discover, get and set.
    void SetObserver(std::function<void(const Exchange&)> observer) { observer_ = std::move(observer); }

    bool IsOpen() const { return service_ != nullptr; }

private:
    struct PendingContext;

    static int DiscoverCallback(VEXOService* service, void* userData, int opcode, AttributeList* list);
    static int GetCallback(VEXOService* service, void* userData, int opcode, AttributeList* list);
    static int SetCallback(VEXOService* service, void* userData, int opcode, AttributeList* list);

    // Binds the next discovery adapter that can be bound and sends the discovery from it; false
    // when none is left.
    bool StartDiscoverRound();
    void SendDiscover(const std::string& adapter);
    // Adds what answered in the window that ended to the discovery's list.
    void CollectDiscoverRound();
    void Open();
    void Close();
    PendingContext* NewContext();
    PendingContext* NewContext(std::uint64_t number, const std::string& adapter);
    void ReleaseRequestList();
    void Tell(Exchange::Kind kind, std::chrono::steady_clock::time_point started, int status, std::size_t devices);
    void Complete();  // with mutex_ held

    WaitFunction wait_;
    std::function<void(const Exchange&)> observer_;
    std::vector<std::string> requestIds_;  // of the request being collected
    const unsigned codePage_;

    VEXOService* service_ = nullptr;
    std::vector<std::string> discoveryAdapters_;
    DeviceTest sought_;
    // The discovery under way: its adapter (empty when the service goes as it is), the next
    // adapter to try, and what answered in the windows before.
    std::string roundAdapter_;
    std::size_t nextDiscoveryAdapter_ = 0;
    std::vector<DeviceEntry> discovered_;
    bool discoverEndedEarly_ = false;
    AutoResetEvent responseEvent_;
    AutoResetEvent discoverEvent_;
    std::chrono::steady_clock::time_point started_;
    int securityMode_ = 0;
    std::string key_;
    Mac deviceMac_{};
    AttributeList* requestList_ = nullptr;

    // Shared with the callbacks.
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<PendingContext>> contexts_;
    std::uint64_t requestCounter_ = 0;
    std::uint64_t currentDiscover_ = 0;  // the discovery whose answers still count; 0 for none
    std::uint64_t currentRequest_ = 0;   // the get or set whose answer still counts; 0 for none
    bool discoverTimedOut_ = false;
    std::vector<DeviceEntry> devices_;
    std::vector<std::string> answer_;
    bool answered_ = false;
    int result_ = 0;
    int lastStatus_ = -1;
    std::function<void()> completionHook_;
};
