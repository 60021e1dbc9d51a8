/*
 * Drives a device through the VEXO library with discovery, get and set requests. Each request is
 * split into a Start step that sends, a wait through wait_, and a Finish step that collects under
 * mutex_ whatever the callbacks stored. Every send gets a PendingContext numbered from
 * requestCounter_. A callback stores its answer only while that number equals currentDiscover_ or
 * currentRequest_; the Finish steps zero these, so late answers are dropped. Discovery binds the
 * adapters one at a time, one window each, and merges devices by MAC. Finish steps clear the
 * completion hook and report the exchange to observer_ through Tell.
 */
#include "client/device_client.h"

#include <algorithm>

#include "client/attribute_id.h"

namespace {

constexpr unsigned char kProtocolVersion = 2;
constexpr CDeviceClient::Mac kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Values are handed to visitors as signed 16-bit lengths.
constexpr std::size_t kMaxValueLength = 0x7FFF;

struct Attribute {
    std::vector<std::uint8_t> id;
    std::string value;  // bytes as received
};

// Visitor for VEXO_WalkThroughAttributeList: copies each ID and value into the vector passed as
// userData. A negative length is clamped to zero, so nothing is copied for it.
int collect(void* userData, AttributeList*, int idLength, const unsigned char* id, int valueLength,
            const unsigned char* value)
{
    auto& attributes = *static_cast<std::vector<Attribute>*>(userData);
    Attribute& attribute = attributes.emplace_back();
    attribute.id.assign(id, id + std::max(idLength, 0));
    attribute.value.assign(reinterpret_cast<const char*>(value), static_cast<std::size_t>(std::max(valueLength, 0)));
    return 0;
}

std::vector<Attribute> attributesOf(AttributeList* list)
{
    std::vector<Attribute> attributes;
    VEXO_WalkThroughAttributeList(list, collect, &attributes);
    return attributes;
}

bool hasIdPrefix(const std::vector<std::uint8_t>& id, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return id.size() >= 3 && id[0] == a && id[1] == b && id[2] == c;
}

}  // namespace

// Ties a callback to the request it reports on, so that answers to a request whose wait has
// ended are recognised and dropped. Lives until the library has made its last call for it.
struct CDeviceClient::PendingContext {
    CDeviceClient* client;
    // Compared with currentDiscover_ or currentRequest_ to decide whether a callback's answer
    // still counts.
    std::uint64_t number;
    std::string adapter;
    // Once true, NextContext's next call removes the context; until then the library may still
    // call back with it.
    bool done = false;
};

// The code page defaults to the machine's ANSI code page. An empty wait function is replaced by a
// blocking AutoResetEvent::Wait. The service is opened at once.
CDeviceClient::CDeviceClient(WaitFunction wait, std::optional<unsigned> codePage)
    : wait_(std::move(wait)), codePage_(codePage.value_or(platform::machineAnsiCodePage()))
{
    if (!wait_)
        wait_ = [](AutoResetEvent& event, std::chrono::milliseconds timeout) { return event.Wait(timeout); };
    Open();
}

CDeviceClient::~CDeviceClient()
{
    Close();
    ReleaseRequestList();
}

void CDeviceClient::Open()
{
    VEXO_Initialize();
    service_ = VEXO_OpenVEXOService();
    if (service_ == nullptr)
        VEXO_CloseVEXOService(nullptr);  // a failed open may leave the request table behind
}

void CDeviceClient::Close()
{
    // After the close no callback runs any more, so the contexts can go.
    VEXO_CloseVEXOService(service_);
    VEXO_Deinitialize();
    service_ = nullptr;
    std::lock_guard lock(mutex_);
    // Dropping the contexts and zeroing both current numbers means a later reopen starts with no
    // request pending.
    contexts_.clear();
    currentDiscover_ = 0;
    currentRequest_ = 0;
}

void CDeviceClient::Reset()
{
    StartReset();
    // The pause goes through the wait seam, so that a window keeps painting meanwhile.
    AutoResetEvent neverSignalled;
    wait_(neverSignalled, kResetPause);
    FinishReset();
}

void CDeviceClient::StartReset()
{
    Close();
}

// Reopens the service, then drops every piece of per-session state: security, device MAC, any
// unsent attributes, discovery adapters and test, results and the completion hook. Callers must
// repeat SetPassword and SetDeviceMac afterwards.
void CDeviceClient::FinishReset()
{
    Open();
    responseEvent_.Reset();
    discoverEvent_.Reset();
    securityMode_ = 0;
    key_.clear();
    deviceMac_ = {};
    ReleaseRequestList();
    requestIds_.clear();
    discoveryAdapters_.clear();
    sought_ = {};
    std::lock_guard lock(mutex_);
    discoverTimedOut_ = false;
    devices_.clear();
    answer_.clear();
    answered_ = false;
    result_ = 0;
    lastStatus_ = -1;
    completionHook_ = nullptr;
}

// Discards the attributes added so far without sending them.
void CDeviceClient::AbandonRequest()
{
    ReleaseRequestList();
    requestIds_.clear();
}

void CDeviceClient::SetCompletionHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    completionHook_ = std::move(hook);
}

// Callbacks call this with mutex_ held, and the hook runs under that lock too. The hook must not
// call anything that locks mutex_, such as SetCompletionHook or LastStatus, because std::mutex is
// not recursive.
void CDeviceClient::Complete()
{
    responseEvent_.Set();
    if (completionHook_)
        completionHook_();
}

bool CDeviceClient::BindAdapter(const std::string& adapterName)
{
    // True only when the library returns 1.
    return VEXO_BindAdapter(service_, adapterName.c_str()) == 1;
}

void CDeviceClient::SetDiscoveryAdapters(std::vector<std::string> adapterNames, DeviceTest sought)
{
    discoveryAdapters_ = std::move(adapterNames);
    sought_ = std::move(sought);
}

void CDeviceClient::SetPassword(int securityMode, const std::string& password)
{
    securityMode_ = securityMode;
    // The password is sent as bytes in codePage_, the same code page used for values.
    key_ = platform::toCodePage(password, codePage_);
}

void CDeviceClient::SetDeviceMac(const Mac& mac)
{
    deviceMac_ = mac;
}

// The overload without an adapter serves get and set requests.
CDeviceClient::PendingContext* CDeviceClient::NewContext() { return NewContext(++requestCounter_, {}); }

CDeviceClient::PendingContext* CDeviceClient::NewContext(std::uint64_t number, const std::string& adapter)
{
    // Each new context first prunes those marked done; unfinished ones stay because the library
    // may still call back with them.
    std::erase_if(contexts_, [](const auto& context) { return context->done; });
    contexts_.push_back(std::make_unique<PendingContext>(PendingContext{this, number, adapter}));
    return contexts_.back().get();
}

void CDeviceClient::ReleaseRequestList()
{
    VEXO_ReleaseAttributeList(requestList_);
    requestList_ = nullptr;
}

void CDeviceClient::Tell(Exchange::Kind kind, std::chrono::steady_clock::time_point started, int status,
                         std::size_t devices)
{
    // The IDs are moved out before the observer check, so requestIds_ is emptied even when no one
    // observes.
    std::vector<std::string> ids = std::move(requestIds_);
    requestIds_.clear();
    if (!observer_)
        return;
    Exchange exchange;
    exchange.kind = kind;
    exchange.ids = std::move(ids);
    exchange.status = status;
    exchange.devices = devices;
    exchange.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    observer_(exchange);
}

// One discovery window per round. For example, with adapters A and B both bound and no match on A,
// the loop waits on A, collects A, sends on B and waits again. NextDiscoverRound then finds no
// adapter left, and FinishDiscover collects B. The unbound fallback gets exactly one window.
int CDeviceClient::Discover(std::vector<DeviceEntry>& deviceList)
{
    StartDiscover();
    do
        wait_(discoverEvent_, kDiscoverWindow);
    while (NextDiscoverRound());
    return FinishDiscover(deviceList);
}

void CDeviceClient::StartDiscover()
{
    started_ = std::chrono::steady_clock::now();
    discovered_.clear();
    discoverEndedEarly_ = false;
    nextDiscoveryAdapter_ = 0;
    roundAdapter_.clear();
    // Without adapters to go through, or when none of them can be bound, the discovery goes out
    // as the service is.
    if (!StartDiscoverRound())
        SendDiscover({});
}

bool CDeviceClient::StartDiscoverRound()
{
    // The library has one service, tied to one adapter at a time: one window per adapter.
    while (nextDiscoveryAdapter_ < discoveryAdapters_.size()) {
        // The index advances before the bind, so an adapter that fails to bind is skipped rather
        // than retried.
        const std::string& adapter = discoveryAdapters_[nextDiscoveryAdapter_++];
        if (!BindAdapter(adapter)) {
            // A failed bind can leave the service without its socket.
            Close();
            Open();
            continue;
        }
        SendDiscover(adapter);
        return true;
    }
    return false;
}

void CDeviceClient::SendDiscover(const std::string& adapter)
{
    roundAdapter_ = adapter;
    AttributeList* list = VEXO_AllocAttributeList(kProtocolVersion, kBroadcastMac.data());
    // Asks for 1.0.2, 1.0.5, 1.0.7 and 1.0.8, the IDs DiscoverCallback reads into groups, name,
    // MAC and IP address.
    for (const std::uint8_t last : {std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{7}, std::uint8_t{8}}) {
        const std::uint8_t id[] = {1, 0, last};
        VEXO_InsertAttributeAtTail(list, sizeof id, id, 0, nullptr);
    }

    discoverEvent_.Reset();
    {
        std::lock_guard lock(mutex_);
        discoverTimedOut_ = false;
        devices_.clear();
        PendingContext* context = NewContext(++requestCounter_, adapter);
        currentDiscover_ = context->number;
        // The lock is held across the send: the context must be complete before a callback sees it.
        if (VEXO_SendDiscoverRequest(service_, list, DiscoverCallback, kDiscoverTimeout, context) != 1)
            context->done = true;
    }
    VEXO_ReleaseAttributeList(list);
}

// Zeroing currentDiscover_ under the lock stops later callbacks for this round from adding
// devices. A device already in discovered_ from an earlier round keeps its first entry, adapter
// included.
void CDeviceClient::CollectDiscoverRound()
{
    std::vector<DeviceEntry> found;
    {
        std::lock_guard lock(mutex_);
        currentDiscover_ = 0;
        found = std::move(devices_);
        devices_.clear();
        // Once any round has timed out, the flag stays set for the rest of the discovery.
        discoverEndedEarly_ = discoverEndedEarly_ || discoverTimedOut_;
    }
    for (DeviceEntry& device : found) {
        const bool known = std::any_of(discovered_.begin(), discovered_.end(),
                                       [&device](const DeviceEntry& d) { return d.mac == device.mac; });
        if (!known)
            discovered_.push_back(std::move(device));
    }
}

// False for the unbound fallback, once a found device passes sought_, or when no further adapter
// can be bound.
bool CDeviceClient::NextDiscoverRound()
{
    if (roundAdapter_.empty())
        return false;
    CollectDiscoverRound();
    if (sought_ && std::any_of(discovered_.begin(), discovered_.end(), sought_))
        return false;
    return StartDiscoverRound();
}

// Returns 1 when a current round saw the library's time-out, otherwise 0. The exchange is reported
// with status -1 and the number of devices found.
int CDeviceClient::FinishDiscover(std::vector<DeviceEntry>& deviceList)
{
    // Answers after the window belong to no list: the caller owns deviceList from here on.
    CollectDiscoverRound();
    {
        std::lock_guard lock(mutex_);
        completionHook_ = nullptr;
    }
    deviceList = std::move(discovered_);
    discovered_.clear();
    Tell(Exchange::Kind::Discover, started_, -1, deviceList.size());
    return discoverEndedEarly_ ? 1 : 0;
}

int CDeviceClient::DiscoverCallback(VEXOService*, void* userData, int, AttributeList* list)
{
    auto* context = static_cast<PendingContext*>(userData);
    const int status = VEXO_GetResponseCode(list);

    DeviceEntry entry;
    entry.adapter = context->adapter;
    if (status != VEXO_STATUS_TIMEOUT) {
        for (const Attribute& attribute : attributesOf(list)) {
            const std::string& value = attribute.value;
            if (hasIdPrefix(attribute.id, 1, 0, 2)) {
                // Concatenates the decimal value of every byte, so group bytes 10 and 11 give
                // "1011".
                for (const char byte : value)
                    entry.groups += std::to_string(static_cast<unsigned char>(byte));
            } else if (hasIdPrefix(attribute.id, 1, 0, 5)) {
                entry.name = platform::fromCodePage(value, context->client->codePage_);
            } else if (hasIdPrefix(attribute.id, 1, 0, 7)) {
                // Copies at most the entry's MAC size; longer values are cut.
                std::copy_n(value.begin(), std::min(value.size(), entry.mac.size()), entry.mac.begin());
            } else if (hasIdPrefix(attribute.id, 1, 0, 8)) {
                std::copy_n(value.begin(), std::min(value.size(), entry.ipAddress.size()), entry.ipAddress.begin());
            }
        }
    }

    CDeviceClient& client = *context->client;
    std::lock_guard lock(client.mutex_);
    const bool current = context->number == client.currentDiscover_;
    // Only the time-out callback marks a discovery context done. Ordinary answers leave it alive,
    // because several devices may answer one broadcast.
    if (status == VEXO_STATUS_TIMEOUT) {
        context->done = true;
        if (current)
            client.discoverTimedOut_ = true;
        return 0;
    }
    if (!current)
        return 0;
    // Within one round, a second answer from the same MAC is ignored.
    const bool known = std::any_of(client.devices_.begin(), client.devices_.end(),
                                   [&entry](const DeviceEntry& device) { return device.mac == entry.mac; });
    if (!known)
        client.devices_.push_back(std::move(entry));
    return 0;
}

// Returns 0 without adding anything when the ID exceeds 255 bytes or the encoded value exceeds
// 0x7FFF bytes. The list is allocated on first use with deviceMac_, so SetDeviceMac must come
// before the first AddAttribute of a request. Otherwise the library's insert result is returned.
int CDeviceClient::AddAttribute(const std::string& id, const std::string& value)
{
    const std::vector<std::uint8_t> idBytes = AttributeIdToBytes(id);
    const std::string valueBytes = platform::toCodePage(value, codePage_);
    if (idBytes.size() > 0xFF || valueBytes.size() > kMaxValueLength)
        return 0;
    if (requestList_ == nullptr)
        requestList_ = VEXO_AllocAttributeList(kProtocolVersion, deviceMac_.data());
    requestIds_.push_back(id);
    return VEXO_InsertAttributeAtTail(requestList_, static_cast<unsigned char>(idBytes.size()), idBytes.data(),
                                      static_cast<unsigned short>(valueBytes.size()),
                                      reinterpret_cast<const unsigned char*>(valueBytes.data()));
}

int CDeviceClient::Get(std::vector<std::string>& results, unsigned wait)
{
    StartGet(wait);
    wait_(responseEvent_, std::chrono::milliseconds(wait));
    return FinishGet(results);
}

void CDeviceClient::StartGet(unsigned wait)
{
    started_ = std::chrono::steady_clock::now();
    VEXO_SetSecurity(service_, static_cast<unsigned char>(securityMode_),
                     reinterpret_cast<const unsigned char*>(key_.data()), static_cast<int>(key_.size()));
    responseEvent_.Reset();
    {
        std::lock_guard lock(mutex_);
        answer_.clear();
        answered_ = false;
        // result_ stays kNoAnswer unless a callback for this request stores a status.
        result_ = kNoAnswer;
        lastStatus_ = -1;
        PendingContext* context = NewContext();
        currentRequest_ = context->number;
        // The wait in ms is passed as the library's time-out in 10 ms units, so the library
        // gives up ten times later than this call; the context drops the late answers.
        if (VEXO_SendGetRequest(service_, requestList_, GetCallback, static_cast<int>(wait), context) != 1)
            context->done = true;
    }
}

// Releasing the list means the next AddAttribute starts a new request. results holds ID text and
// value alternately, and is empty unless an OK answer arrived.
int CDeviceClient::FinishGet(std::vector<std::string>& results)
{
    ReleaseRequestList();
    int result = 0;
    int status = -1;
    {
        std::lock_guard lock(mutex_);
        currentRequest_ = 0;
        results = answered_ ? std::move(answer_) : std::vector<std::string>{};
        answer_.clear();
        result = result_;
        status = lastStatus_;
        completionHook_ = nullptr;
    }
    Tell(Exchange::Kind::Get, started_, status, 0);
    return result;
}

// Builds the answer outside the lock. One attribute 11.1.4 with value "x" becomes {"11.1.4", "x"}.
int CDeviceClient::GetCallback(VEXOService*, void* userData, int, AttributeList* list)
{
    auto* context = static_cast<PendingContext*>(userData);
    const int status = VEXO_GetResponseCode(list);

    std::vector<std::string> answer;
    if (status == VEXO_STATUS_OK) {
        for (const Attribute& attribute : attributesOf(list)) {
            answer.push_back(AttributeIdToText(attribute.id));
            answer.push_back(platform::fromCodePage(attribute.value, context->client->codePage_));
        }
    }

    CDeviceClient& client = *context->client;
    std::lock_guard lock(client.mutex_);
    context->done = true;
    if (context->number != client.currentRequest_)
        return 0;
    client.lastStatus_ = status;
    if (status == VEXO_STATUS_OK) {
        client.result_ = 0;
        client.answer_ = std::move(answer);
        client.answered_ = true;
        // Only an OK answer signals responseEvent_, so a bad digest or a time-out lets the
        // caller's wait run its full length.
        client.Complete();
    } else if (status == VEXO_STATUS_BAD_DIGEST || status == VEXO_STATUS_TIMEOUT ||
               status == VEXO_STATUS_RESULT_1) {
        // Only these three statuses replace kNoAnswer; any other status is recorded in lastStatus_
        // alone.
        client.result_ = status;
    }
    return 0;
}

int CDeviceClient::Set()
{
    StartSet();
    wait_(responseEvent_, kSetWait);
    return FinishSet();
}

void CDeviceClient::StartSet()
{
    started_ = std::chrono::steady_clock::now();
    VEXO_SetSecurity(service_, static_cast<unsigned char>(securityMode_),
                     reinterpret_cast<const unsigned char*>(key_.data()), static_cast<int>(key_.size()));
    responseEvent_.Reset();
    {
        std::lock_guard lock(mutex_);
        // Starts as failure, so a set that gets no answer returns 1.
        result_ = 1;
        lastStatus_ = -1;
        PendingContext* context = NewContext();
        currentRequest_ = context->number;
        if (VEXO_SendSetRequest(service_, requestList_, SetCallback, kSetTimeout, context) != 1)
            context->done = true;
    }
}

int CDeviceClient::FinishSet()
{
    ReleaseRequestList();
    int result = 0;
    int status = -1;
    {
        std::lock_guard lock(mutex_);
        currentRequest_ = 0;
        result = result_;
        status = lastStatus_;
        completionHook_ = nullptr;
    }
    Tell(Exchange::Kind::Set, started_, status, 0);
    return result;
}

int CDeviceClient::SetCallback(VEXOService*, void* userData, int, AttributeList* list)
{
    auto* context = static_cast<PendingContext*>(userData);
    const int status = VEXO_GetResponseCode(list);
    CDeviceClient& client = *context->client;
    std::lock_guard lock(client.mutex_);
    context->done = true;
    if (context->number != client.currentRequest_)
        return 0;
    client.lastStatus_ = status;
    // Any non-OK status maps to 1, but it still completes, so the wait ends as soon as any answer
    // arrives.
    client.result_ = status == VEXO_STATUS_OK ? 0 : 1;
    client.Complete();
    return 0;
}

// -1 while the last request has had no answer.
int CDeviceClient::LastStatus() const
{
    std::lock_guard lock(mutex_);
    return lastStatus_;
}
