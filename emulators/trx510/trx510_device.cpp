/*
 * Connects the router model to the VEXO library. start initialises the library, uses the
 * administrator password as the digest key and listens on the adapter; after that the library
 * calls onRequest for each request. handle runs under the mutex: it matches the request with the
 * tap to get its sequence number and target MAC, applies the configured faults, then builds and
 * sends the answer once or twice. A set that asks for a restart starts a silent period, which tick
 * ends with the model's restart; wanUp reports false during that period.
 */
#include "trx510_device.h"

#include <span>
#include <utility>
#include <vector>

#include "client/attribute_id.h"
#include "platform/clock.h"
#include "platform/code_page.h"

namespace {

// Names and values travel in this code page; the model works with the converted text.
constexpr unsigned kCodePage = platform::kDefaultAnsiCodePage;

struct RequestAttribute {
    std::string id;     // ID text
    std::string value;  // bytes as received
};

int collect(void* userData, AttributeList*, int idLength, const unsigned char* id, int valueLength,
            const unsigned char* value)
{
    auto& attributes = *static_cast<std::vector<RequestAttribute>*>(userData);
    attributes.push_back({AttributeIdToText(std::span(id, static_cast<std::size_t>(idLength))),
                          std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueLength))});
    return 0;
}

std::vector<RequestAttribute> attributesOf(AttributeList* list)
{
    std::vector<RequestAttribute> attributes;
    VEXO_WalkThroughAttributeList(list, collect, &attributes);
    return attributes;
}

void insert(AttributeList* list, const std::vector<std::uint8_t>& id, std::string_view value)
{
    VEXO_InsertAttributeAtTail(list, static_cast<unsigned char>(id.size()), id.data(),
                               static_cast<unsigned short>(value.size()),
                               reinterpret_cast<const unsigned char*>(value.data()));
}

// An empty request is logged as "-" so that the ids= field is never blank.
std::string joinIds(const std::vector<RequestAttribute>& attributes)
{
    std::string ids;
    for (const auto& attribute : attributes)
        ids += (ids.empty() ? "" : ",") + attribute.id;
    return ids.empty() ? "-" : ids;
}

// Any other opcode is logged as "request", and send answers it as a set.
const char* opcodeName(int opcode)
{
    switch (opcode) {
    case VEXO_OPCODE_DISCOVER:
        return "discover";
    case VEXO_OPCODE_GET:
        return "get";
    case VEXO_OPCODE_SET:
        return "set";
    default:
        return "request";
    }
}

}  // namespace

Trx510Device::Trx510Device(RouterModel& model, Identity identity, std::ostream& log)
    : model_(model), identity_(std::move(identity)), log_(log)
{
}

Trx510Device::~Trx510Device()
{
    stop();
}

bool Trx510Device::start(std::string& error)
{
    if (VEXO_Initialize() != 1) {
        error = "the socket layer does not start";
        return false;
    }
    service_ = VEXO_OpenVEXOService();
    if (service_ == nullptr) {
        error = "no UDP socket can be opened";
        return false;
    }
    // The digest key is the administrator password in the device code page; the factory default,
    // an empty password, gives an empty key.
    const std::string key = platform::toCodePage(model_.config().password, kCodePage);
    VEXO_SetSecurity(service_, VEXO_SECURITY_AUTHENTICATED, reinterpret_cast<const unsigned char*>(key.data()),
                     static_cast<int>(key.size()));
    if (VEXO_ListenAdapter(service_, identity_.adapter.c_str(), onRequest, this) != 1) {
        error = "cannot listen on adapter " + identity_.adapter +
                " (it must be an Ethernet adapter with an IPv4 address, and UDP port 64512 free)";
        return false;
    }
    // The tap is optional. Without it requests are still answered, but the log shows seq=? and
    // handle cannot skip requests addressed to other devices.
    if (!tap_.start(identity_.adapter, identity_.address))
        log_ << "warning: requests cannot be tapped; sequence numbers and target devices are unknown" << std::endl;
    return true;
}

void Trx510Device::stop()
{
    tap_.stop();
    // When no service is open (a second stop, or a start that never opened one), only the tap is
    // stopped.
    if (service_ == nullptr)
        return;
    VEXO_CloseVEXOService(service_);
    VEXO_Deinitialize();
    service_ = nullptr;
}

void Trx510Device::tick(std::uint64_t nowMs)
{
    std::lock_guard lock(mutex_);
    // restartEndsAt_ is 0 when no restart is pending. Once the restart is due, restarted_ stays
    // set for the rest of the run, which silentAfterRestart relies on.
    if (restartEndsAt_ != 0 && nowMs >= restartEndsAt_) {
        restartEndsAt_ = 0;
        restarted_ = true;
        model_.restart();
        log_ << "restart: up again with the saved settings" << std::endl;
    }
}

bool Trx510Device::wanUp()
{
    std::lock_guard lock(mutex_);
    return restartEndsAt_ == 0 && model_.connected();
}

void Trx510Device::toggleWanCable()
{
    std::lock_guard lock(mutex_);
    // The cable state lives in the model's configuration, so the new state is the opposite of what
    // it holds.
    const bool plugged = !model_.config().wanCable;
    model_.setWanCable(plugged);
    log_ << (plugged ? "WAN cable plugged in" : "WAN cable unplugged") << std::endl;
}

int Trx510Device::onRequest(VEXOService*, void* userData, int opcode, AttributeList* list)
{
    // userData is the device that start passed to VEXO_ListenAdapter.
    static_cast<Trx510Device*>(userData)->handle(opcode, list);
    return 0;
}

void Trx510Device::handle(int opcode, AttributeList* list)
{
    // The lock keeps library callbacks from running at the same time as tick, wanUp and
    // toggleWanCable, which all use the model.
    std::lock_guard lock(mutex_);
    const Faults& faults = model_.config().faults;
    const std::vector<RequestAttribute> requested = attributesOf(list);
    std::vector<std::string> ids;
    for (const auto& attribute : requested)
        ids.push_back(attribute.id);
    const auto tapped = tap_.take(static_cast<std::uint8_t>(opcode), ids);

    std::string line = std::string(opcodeName(opcode)) + " seq=" + (tapped ? std::to_string(tapped->sequence) : "?");
    if (opcode != VEXO_OPCODE_DISCOVER)
        line += " ids=" + joinIds(requested);
    // Every device on the segment receives every request; a get or set is for one of them.
    if (tapped && opcode != VEXO_OPCODE_DISCOVER && tapped->targetMac != identity_.mac &&
        tapped->targetMac != MacAddress{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) {
        log_ << line << " ignored: addressed to " << formatMac(tapped->targetMac) << std::endl;
        return;
    }

    // The count rises before the restart and silence checks, so requests ignored for those still
    // move the drop count on; dropEvery 3 drops the 3rd, 6th, 9th counted request.
    ++requestCount_;
    if (restartEndsAt_ != 0) {
        log_ << line << " ignored: restarting" << std::endl;
        return;
    }
    if (faults.silent || (faults.silentAfterRestart && restarted_)) {
        log_ << line << " ignored: silent" << std::endl;
        return;
    }
    if (faults.dropEvery != 0 && requestCount_ % faults.dropEvery == 0) {
        log_ << line << " ignored: dropped (1 in " << faults.dropEvery << " requests)" << std::endl;
        return;
    }

    // The library marks a digest that does not verify in the request's response code; a discovery
    // is answered either way.
    const bool verified = VEXO_GetResponseCode(list) != VEXO_STATUS_BAD_DIGEST;
    if (opcode != VEXO_OPCODE_DISCOVER)
        line += verified ? " digest=ok" : " digest=bad";

    AttributeList* response = VEXO_DuplicateResponse(nullptr, list);
    VEXO_SetMacAddr2AttributeList(response, identity_.mac.data());
    int resultCode = kResultOk;
    bool restart = false;
    std::string note;
    if (opcode == VEXO_OPCODE_DISCOVER)
        note = answerDiscover(response);
    else if (!verified)
        resultCode = kResultDenied;
    else if (opcode == VEXO_OPCODE_GET)
        note = answerGet(list, response, resultCode);
    else
        note = answerSet(list, resultCode, restart);

    // The delay runs while the mutex is held, so tick and other requests wait as well.
    if (faults.delayMs != 0)
        platform::sleepMs(faults.delayMs);
    // Logged before the answer leaves, so that whoever got the answer finds the line.
    log_ << line << " result=" << resultCode << (faults.duplicate ? " (sent twice)" : "") << note << std::endl;
    send(opcode, resultCode, response);
    if (faults.duplicate)
        send(opcode, resultCode, response);
    VEXO_ReleaseAttributeList(response);
    // The silent period starts only after the answer has gone, so the client still gets the answer
    // to the set that asked for it; restartSeconds 50 means 50000 ms of tickMs.
    if (restart) {
        restartEndsAt_ = platform::tickMs() + std::uint64_t{model_.restartSeconds()} * 1000;
        log_ << "restart: silent for " << model_.restartSeconds() << " s" << std::endl;
    }
}

std::string Trx510Device::answerDiscover(AttributeList* response)
{
    const auto& groups = model_.config().groups;
    insert(response, {1, 0, 2}, std::string_view(reinterpret_cast<const char*>(groups.data()), groups.size()));
    insert(response, {1, 0, 5}, platform::toCodePage(model_.config().name, kCodePage));
    insert(response, {1, 0, 7},
           std::string_view(reinterpret_cast<const char*>(identity_.mac.data()), identity_.mac.size()));
    const std::uint32_t a = identity_.address;
    const char address[4] = {static_cast<char>(a >> 24), static_cast<char>(a >> 16), static_cast<char>(a >> 8),
                             static_cast<char>(a)};
    insert(response, {1, 0, 8}, std::string_view(address, 4));
    return {};
}

std::string Trx510Device::answerGet(AttributeList* request, AttributeList* response, int& resultCode)
{
    // Unknown IDs are left out of the answer and only listed in the log; the result stays Ok.
    std::string unknown;
    for (const RequestAttribute& attribute : attributesOf(request)) {
        const auto value = model_.value(attribute.id);
        if (!value) {
            unknown += (unknown.empty() ? "" : ",") + attribute.id;
            continue;
        }
        insert(response, AttributeIdToBytes(attribute.id), platform::toCodePage(*value, kCodePage));
    }
    resultCode = kResultOk;
    return unknown.empty() ? std::string() : " unknown=" + unknown;
}

std::string Trx510Device::answerSet(AttributeList* request, int& resultCode, bool& restart)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const RequestAttribute& attribute : attributesOf(request))
        values.emplace_back(attribute.id, platform::fromCodePage(attribute.value, kCodePage));
    const RouterModel::SetOutcome outcome = model_.set(values);
    resultCode = outcome.resultCode;
    restart = outcome.restart;
    return outcome.error.empty() ? std::string() : " save failed: " + outcome.error;
}

void Trx510Device::send(int opcode, int resultCode, AttributeList* response)
{
    switch (opcode) {
    case VEXO_OPCODE_DISCOVER:
        VEXO_SendDiscoverResponse(service_, resultCode, response);
        break;
    case VEXO_OPCODE_GET:
        VEXO_SendGetResponse(service_, resultCode, response);
        break;
    default:
        VEXO_SendSetResponse(service_, resultCode, response);
        break;
    }
}
