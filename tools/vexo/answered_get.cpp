#include "answered_get.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "client/attribute_id.h"
#include "platform/code_page.h"
#include "vexo.h"

namespace {

constexpr unsigned char kProtocolVersion = 2;

// What the answer's callback hands to the waiting command. It outlives every callback: the
// service is closed (no callback after that) before it goes.
struct Exchange {
    unsigned codePage = 0;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int status = -1;
    std::vector<AnsweredAttribute> attributes;
};

struct Walk {
    unsigned codePage;
    std::vector<AnsweredAttribute> attributes;
};

int visit(void* userData, AttributeList*, int idLength, const unsigned char* id, int valueLength,
          const unsigned char* value)
{
    auto& walk = *static_cast<Walk*>(userData);
    AnsweredAttribute& attribute = walk.attributes.emplace_back();
    attribute.id = AttributeIdToText(std::span(id, static_cast<std::size_t>(std::max(idLength, 0))));
    if (value != nullptr)
        attribute.value = platform::fromCodePage(
            std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(std::max(valueLength, 0))),
            walk.codePage);
    return 0;
}

int onAnswer(VEXOService*, void* userData, int, AttributeList* list)
{
    auto& exchange = *static_cast<Exchange*>(userData);
    const int status = VEXO_GetResponseCode(list);
    Walk walk{exchange.codePage, {}};
    if (status == VEXO_STATUS_OK)
        VEXO_WalkThroughAttributeList(list, visit, &walk);
    std::lock_guard lock(exchange.mutex);
    if (exchange.done)
        return 0;
    exchange.done = true;
    exchange.status = status;
    exchange.attributes = std::move(walk.attributes);
    exchange.finished.notify_all();
    return 0;
}

}  // namespace

AnsweredGet runAnsweredGet(const VexoCommand& command)
{
    AnsweredGet outcome;
    Exchange exchange;
    exchange.codePage = platform::machineAnsiCodePage();

    VEXO_Initialize();
    VEXOService* service = VEXO_OpenVEXOService();
    if (service == nullptr) {
        VEXO_CloseVEXOService(nullptr);
        VEXO_Deinitialize();
        outcome.setup = AnsweredGet::Setup::NoService;
        return outcome;
    }
    if (!command.adapter.empty() && VEXO_BindAdapter(service, command.adapter.c_str()) != 1) {
        VEXO_CloseVEXOService(service);
        VEXO_Deinitialize();
        outcome.setup = AnsweredGet::Setup::NoAdapter;
        return outcome;
    }
    // As the device client signs: the password's bytes in the machine's code page.
    const std::string key = platform::toCodePage(command.password, exchange.codePage);
    VEXO_SetSecurity(service, VEXO_SECURITY_AUTHENTICATED, reinterpret_cast<const unsigned char*>(key.data()),
                     static_cast<int>(key.size()));

    // A get asks with empty values, as the wizard's requests do.
    AttributeList* list = VEXO_AllocAttributeList(kProtocolVersion, command.mac.data());
    for (const std::string& id : command.ids) {
        const std::vector<std::uint8_t> bytes = AttributeIdToBytes(id);
        VEXO_InsertAttributeAtTail(list, static_cast<unsigned char>(bytes.size()), bytes.data(), 0, nullptr);
    }
    // The library's time-out (10 ms units) lies beyond the wait, as in the device client: the
    // wait decides, and a refusal ends it at once.
    const bool sent = VEXO_SendGetRequest(service, list, onAnswer, static_cast<int>(command.waitMs), &exchange) == 1;
    VEXO_ReleaseAttributeList(list);
    if (sent) {
        std::unique_lock lock(exchange.mutex);
        exchange.finished.wait_for(lock, std::chrono::milliseconds(command.waitMs), [&] { return exchange.done; });
    }

    VEXO_CloseVEXOService(service);
    VEXO_Deinitialize();
    std::lock_guard lock(exchange.mutex);
    outcome.status = exchange.status;
    if (exchange.status == VEXO_STATUS_OK)
        outcome.attributes = std::move(exchange.attributes);
    return outcome;
}
