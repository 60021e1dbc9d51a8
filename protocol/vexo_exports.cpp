// The C interface of the library. Every export takes null handles and never lets an exception
// cross into a C caller.

#include <algorithm>
#include <cstring>
#include <new>

#include "adapter_lookup.h"
#include "attribute_list.h"
#include "platform/system.h"
#include "vexo.h"
#include "vexo_service.h"

namespace {

using vexo::Attribute;

// A null pointer passes only with length 0, so (0, null) stands for empty bytes, while a nonzero
// length with a null pointer is refused.
bool validBytes(const unsigned char* bytes, std::size_t length) { return length == 0 || bytes != nullptr; }

// The conditional keeps pointer arithmetic off a null pointer. Callers have already checked the
// pointers with validBytes, so a null pointer here means length 0 and an empty vector.
Attribute makeAttribute(unsigned char idLength, const unsigned char* id, unsigned short valueLength,
                        const unsigned char* value)
{
    Attribute attribute;
    attribute.id.assign(id, id + (id ? idLength : 0));
    attribute.value.assign(value, value + (value ? valueLength : 0));
    return attribute;
}

// Takes away the storage of a list that has no attributes left.
void dropEmptyStorage(AttributeList* list)
{
    // Swapping with an empty temporary frees the capacity, which erase and pop_back keep.
    if (list->attributes.empty())
        std::vector<Attribute>().swap(list->attributes);
}

// Returns 0 for a null list or for a null pointer with a nonzero length. The attribute is built
// before the list is touched, so a failed copy leaves the list as it was.
int insertAttribute(AttributeList* list, bool atHead, unsigned char idLength, const unsigned char* id,
                    unsigned short valueLength, const unsigned char* value)
{
    if (list == nullptr || !validBytes(id, idLength) || !validBytes(value, valueLength))
        return 0;
    try {
        Attribute attribute = makeAttribute(idLength, id, valueLength, value);
        // Inserting a nothrow-movable element either succeeds or leaves the vector as it was.
        list->attributes.insert(atHead ? list->attributes.begin() : list->attributes.end(), std::move(attribute));
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int sendRequest(VEXOService* service, std::uint8_t opcode, AttributeList* list, ResponseCallback callback,
                int timeout, void* userData)
{
    if (service == nullptr || list == nullptr)
        return 0;
    // Only std::bad_alloc is caught here, and it becomes 0; the core's own result passes through
    // unchanged.
    try {
        return service->core->sendRequest(opcode, *list, callback, timeout, userData);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int sendResponse(VEXOService* service, std::uint8_t opcode, int resultCode, AttributeList* list)
{
    if (service == nullptr || list == nullptr)
        return 0;
    try {
        // The result code takes the low four bits of the flags byte, so only those bits are kept:
        // 18 becomes 2, and -1 becomes 15.
        return service->core->sendResponse(opcode, static_cast<std::uint8_t>(resultCode & 0x0F), *list);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Shared by BindAdapter and ListenAdapter; listen selects port kDevicePort, address reuse and
// handler installation. The adapter is looked up first, so an unknown key returns 0 before the
// service changes. After that the MAC is set and the old socket is dropped, so a later failure
// leaves the new MAC and no socket.
int bindService(VEXOService* service, const char* adapterKey, bool listen, RequestHandler handler, void* userData)
{
    if (service == nullptr || adapterKey == nullptr)
        return 0;
    try {
        const auto adapter = vexo::lookupAdapter(platform::current(), adapterKey);
        if (!adapter)
            return 0;
        service->core->setOwnMac(adapter->hardwareAddress);

        service->core->setSocket(std::nullopt);  // the receive thread waits for the new one
        auto socket = platform::UdpSocket::open();
        const auto address = platform::parseIpv4(adapter->ipAddress);
        // Each later step runs only while every earlier one has succeeded.
        bool ready = socket && address;
        // Only the listen role, which binds the fixed port kDevicePort, asks for address reuse.
        if (ready && listen)
            ready = socket->setReuseAddress();
        if (ready && !adapter->interfaceName.empty()) {
            // Tied to the adapter's interface instead of bound to its address, so that limited
            // broadcasts, which carry no unicast destination, still arrive.
            ready = socket->bindToInterface(adapter->interfaceName, *address) &&
                    socket->bind(0, listen ? vexo::kDevicePort : 0);
        } else if (ready) {
            // Port 0 lets the system pick an ephemeral port for the requester role.
            ready = socket->bind(*address, listen ? vexo::kDevicePort : 0);
        }
        // The new socket is destroyed on return, and the old one was already dropped, so the
        // service has none until a later bind succeeds.
        if (!ready)
            return 0;
        service->core->setSocket(std::move(socket));
        // The handler is installed only after the socket is in place.
        if (listen)
            service->core->setHandler(handler, userData);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

extern "C" {

VEXO_API AttributeList* VEXO_AllocAttributeList(unsigned char version, const unsigned char* mac)
{
    // nothrow new gives null instead of an exception, which a C caller can test.
    auto* list = new (std::nothrow) AttributeList;
    if (list == nullptr)
        return nullptr;
    list->version = version;
    // Copies exactly mac.size() bytes, so mac must point at that many. A null mac leaves the
    // list's default MAC.
    if (mac != nullptr)
        std::copy_n(mac, list->mac.size(), list->mac.begin());
    return list;
}

// Deleting null does nothing, which covers the null-handle rule.
VEXO_API void VEXO_ReleaseAttributeList(AttributeList* list) { delete list; }

VEXO_API int VEXO_InsertAttributeAtTail(AttributeList* list, unsigned char idLength, const unsigned char* id,
                                        unsigned short valueLength, const unsigned char* value)
{
    return insertAttribute(list, false, idLength, id, valueLength, value);
}

VEXO_API int VEXO_InsertAttributeAtHead(AttributeList* list, unsigned char idLength, const unsigned char* id,
                                        unsigned short valueLength, const unsigned char* value)
{
    return insertAttribute(list, true, idLength, id, valueLength, value);
}

VEXO_API int VEXO_RemoveAttributeFromHead(AttributeList* list)
{
    if (list == nullptr || list->attributes.empty())
        return 0;
    // Erasing at the front shifts the remaining attributes down one place.
    list->attributes.erase(list->attributes.begin());
    dropEmptyStorage(list);
    return 1;
}

VEXO_API int VEXO_RemoveAttributeFromTail(AttributeList* list)
{
    if (list == nullptr || list->attributes.empty())
        return 0;
    list->attributes.pop_back();
    dropEmptyStorage(list);
    return 1;
}

VEXO_API int VEXO_RemoveAttributeByID(AttributeList* list, unsigned char idLength, const unsigned char* id)
{
    if (list == nullptr || !validBytes(id, idLength))
        return 0;
    // Only the first match in list order is removed.
    const auto it = std::find_if(list->attributes.begin(), list->attributes.end(),
                                 [&](const Attribute& a) { return AttributeList::idMatches(a, id, idLength); });
    if (it == list->attributes.end())
        return 0;
    list->attributes.erase(it);
    dropEmptyStorage(list);
    return 1;
}

VEXO_API int VEXO_SetAttributeValueByID(AttributeList* list, unsigned char idLength, const unsigned char* id,
                                        unsigned short valueLength, const unsigned char* value)
{
    if (list == nullptr || !validBytes(id, idLength) || !validBytes(value, valueLength))
        return 0;
    try {
        // All copies are made before any value changes, so that running out of memory changes nothing.
        std::vector<std::pair<Attribute*, std::vector<std::uint8_t>>> updates;
        for (Attribute& a : list->attributes)
            if (AttributeList::idMatches(a, id, idLength))
                updates.emplace_back(&a, std::vector<std::uint8_t>(value, value + (value ? valueLength : 0)));
        for (auto& [attribute, copy] : updates) {
            attribute->value.swap(copy);
            attribute->answered = false;  // the caller's value now
        }
        // 1 when at least one attribute matched, even if its value was already equal.
        return updates.empty() ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

VEXO_API int VEXO_WalkThroughAttributeList(AttributeList* list, AttributeVisitor visitor, void* userData)
{
    if (list == nullptr)
        return 0;
    // An empty value is no buffer, so its pointer is null; only a response's empty value points
    // somewhere (at no bytes), so that a get's caller tells it from an attribute left out.
    static const unsigned char kNoBytes[1] = {0};
    // The count is returned even when visitor is null, so a null visitor only counts the
    // attributes.
    const int count = static_cast<int>(list->attributes.size());
    if (visitor != nullptr) {
        for (const Attribute& a : list->attributes) {
            // Value lengths reach visitors as signed 16-bit numbers.
            const auto valueLength = static_cast<std::int16_t>(static_cast<std::uint16_t>(a.value.size()));
            const unsigned char* value = !a.value.empty() ? a.value.data() : a.answered ? kNoBytes : nullptr;
            // The visitor's return value is not read, so it cannot end a walk early.
            visitor(userData, list, static_cast<int>(a.id.size()), a.id.data(), valueLength, value);
        }
    }
    return count;
}

VEXO_API void VEXO_SetMacAddr2AttributeList(AttributeList* list, const unsigned char* mac)
{
    if (list != nullptr && mac != nullptr)
        std::copy_n(mac, list->mac.size(), list->mac.begin());
}

// Masking keeps the result within 0 to 15, the range of the status codes.
VEXO_API int VEXO_GetResponseCode(AttributeList* list) { return list == nullptr ? 0 : list->status & 0x0F; }

VEXO_API AttributeList* VEXO_DuplicateResponse(void* /*reserved*/, AttributeList* list)
{
    if (list == nullptr)
        return nullptr;
    // Null without memory, like VEXO_AllocAttributeList.
    auto* copy = new (std::nothrow) AttributeList(list->headerCopy());
    return copy;
}

VEXO_API int VEXO_GetAuthorized(AttributeList* list)
{
    return list != nullptr && list->authorization != 0 ? 1 : 0;
}

VEXO_API int VEXO_Initialize(void)
{
    // Sockets need no start-up on this host; the call is kept for the calling order of clients.
    return 1;
}

// Does nothing, matching VEXO_Initialize.
VEXO_API void VEXO_Deinitialize(void) {}

// RequestTable::open admits one open service, and each failure after it closes the table again.
// The receive thread's lambda holds its own shared_ptr to the core, so the core stays alive while
// the loop runs, even after the VEXOService is deleted. Catching std::exception covers bad_alloc
// from new and system_error from std::thread.
VEXO_API VEXOService* VEXO_OpenVEXOService(void)
{
    auto& table = vexo::RequestTable::instance();
    if (!table.open())
        return nullptr;
    try {
        auto socket = platform::UdpSocket::open();
        if (!socket || !socket->bind(0, 0)) {
            table.close();  // a failed open leaves nothing behind, so a later open can succeed
            return nullptr;
        }
        auto* service = new VEXOService;
        service->core = std::make_shared<vexo::ServiceCore>(service);
        service->core->setSocket(std::move(socket));
        service->receiver = std::thread([core = service->core] { core->receiveLoop(); });
        return service;
    } catch (const std::exception&) {
        table.close();
        return nullptr;
    }
}

VEXO_API void VEXO_CloseVEXOService(VEXOService* service)
{
    // Cleared before the null check, so even a call with null lets a later open succeed.
    vexo::RequestTable::instance().close();
    if (service == nullptr)
        return;
    // The stop is requested before the join, which waits for receiveLoop to return.
    service->core->requestStop();
    if (service->receiver.joinable()) {
        // A thread cannot join itself, and join would throw. From the receive thread the thread is
        // detached instead and finishes with its own reference to the core.
        if (service->receiver.get_id() == std::this_thread::get_id())
            service->receiver.detach();
        else
            service->receiver.join();
    }
    // The socket is dropped only once the receive thread has been joined or detached.
    service->core->setSocket(std::nullopt);
    delete service;
}

VEXO_API int VEXO_BindAdapter(VEXOService* service, const char* adapterKey)
{
    return bindService(service, adapterKey, false, nullptr, nullptr);
}

VEXO_API int VEXO_ListenAdapter(VEXOService* service, const char* adapterKey, RequestHandler requestHandler,
                                void* handlerUserData)
{
    return bindService(service, adapterKey, true, requestHandler, handlerUserData);
}

VEXO_API int VEXO_SetSecurity(VEXOService* service, unsigned char securityMode, const unsigned char* key,
                              int keyLength)
{
    if (service == nullptr)
        return 0;
    // A null key, or a keyLength of 0 or less, gives an empty span.
    const std::size_t length = key != nullptr && keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0;
    if (!service->core->setSecurity(securityMode, std::span(key, length))) {
        // On failure the service falls back to mode none with an empty key rather than keeping a
        // partial setting.
        service->core->setSecurity(vexo::kSecurityNone, {});
        return 0;
    }
    return 1;
}

VEXO_API int VEXO_SendDiscoverRequest(VEXOService* service, AttributeList* list, ResponseCallback callback,
                                      int timeout, void* userData)
{
    // The three request exports differ only in opcode (1, 5, 3), and each response opcode is its
    // request's plus one.
    return sendRequest(service, vexo::kDiscoverRequest, list, callback, timeout, userData);
}

VEXO_API int VEXO_SendGetRequest(VEXOService* service, AttributeList* list, ResponseCallback callback,
                                 int timeout, void* userData)
{
    return sendRequest(service, vexo::kGetRequest, list, callback, timeout, userData);
}

VEXO_API int VEXO_SendSetRequest(VEXOService* service, AttributeList* list, ResponseCallback callback,
                                 int timeout, void* userData)
{
    return sendRequest(service, vexo::kSetRequest, list, callback, timeout, userData);
}

VEXO_API int VEXO_SendDiscoverResponse(VEXOService* service, int resultCode, AttributeList* list)
{
    return sendResponse(service, vexo::kDiscoverResponse, resultCode, list);
}

VEXO_API int VEXO_SendGetResponse(VEXOService* service, int resultCode, AttributeList* list)
{
    return sendResponse(service, vexo::kGetResponse, resultCode, list);
}

VEXO_API int VEXO_SendSetResponse(VEXOService* service, int resultCode, AttributeList* list)
{
    return sendResponse(service, vexo::kSetResponse, resultCode, list);
}

}  // extern "C"
