// The C interface of the library. Every export takes null pointers without crashing and never
// lets an exception cross into a C caller.

#include <cstring>
#include <new>

#include "dhcp_lease.h"
#include "platform/system.h"
#include "proxy_settings.h"
#include "tavcor.h"
#include "tcpip_param_reader.h"
#include "tcpip_param_writer.h"

namespace {

// These structs cross the C boundary, so their sizes and key offsets are checked at compile time;
// any field change that moves them stops the build.
static_assert(sizeof(TcpipParam) == 136, "TcpipParam keeps its byte layout");
static_assert(sizeof(TcpipParamEx) == 220, "TcpipParamEx keeps its byte layout");
static_assert(offsetof(TcpipParamEx, param) == 68 && offsetof(TcpipParamEx, dhcpServer) == 204);
static_assert(offsetof(TcpipParam, dnsSource) == 96 && offsetof(TcpipParam, winsSource) == 132);

// Runs fn and turns a std::exception into the export's failure code, so the C caller gets a status
// instead of an exception.
template <class Fn>
int32_t guarded(int32_t onFailure, Fn fn)
{
    try {
        return fn();
    } catch (const std::exception&) {
        return onFailure;
    }
}

}  // namespace

extern "C" {

TAVCOR_API int32_t GetTcpipParam(const char* adapterName, TcpipParam* out)
{
    if (adapterName == nullptr || out == nullptr)
        return TCPIP_E_ADAPTER;
    return guarded(TCPIP_E_ADAPTER, [&] { return tavcor::readTcpipParam(platform::current(), adapterName, *out); });
}

TAVCOR_API int32_t GetTcpipParamEx(const char* adapterName, TcpipParamEx* out)
{
    if (adapterName == nullptr || out == nullptr)
        return TCPIP_E_ADAPTER;
    return guarded(TCPIP_E_ADAPTER, [&] {
        std::string dhcpServer;
        // The base fields go into out->param; the DHCP server text is copied into the extended
        // field only on success.
        const int32_t result = tavcor::readTcpipParam(platform::current(), adapterName, out->param, &dhcpServer);
        if (result == TCPIP_SUCCESS)
            tavcor::setAddressText(out->dhcpServer, dhcpServer);
        return result;
    });
}

TAVCOR_API int32_t SetTcpipParam(const char* adapterName, const TcpipParam* in)
{
    if (adapterName == nullptr || in == nullptr)
        return TCPIP_E_ADAPTER;
    // A thrown exception reports TCPIP_E_NOT_APPLIED, not the adapter error used for null
    // arguments.
    return guarded(TCPIP_E_NOT_APPLIED,
                   [&] { return tavcor::applyTcpipParam(platform::current(), adapterName, *in); });
}

TAVCOR_API int32_t GetDNSAddressList(const char* adapterName, char* out)
{
    if (out == nullptr)
        return TCPIP_E_ARGUMENT;
    // A null adapter name is not an error: the buffer is left untouched and success is returned.
    if (adapterName == nullptr)
        return TCPIP_SUCCESS;
    return guarded(TCPIP_SUCCESS, [&] {
        if (const auto text = tavcor::registryNameServers(platform::current(), adapterName))
            std::memcpy(out, text->c_str(), text->size() + 1);  // at most 511 characters
        return TCPIP_SUCCESS;
    });
}

TAVCOR_API int32_t GetProxyTable(ProxyTable* out)
{
    // No null check here, because readProxyTable accepts a null table and then only reports
    // whether the settings can be read.
    return guarded(TCPIP_E_PROXY_LOAD, [&] { return tavcor::readProxyTable(platform::current(), out); });
}

TAVCOR_API int32_t SetProxyTable(const ProxyTable* in)
{
    if (in == nullptr)
        return TCPIP_E_ARGUMENT;
    return guarded(TCPIP_E_PROXY_LOAD, [&] { return tavcor::writeProxyTable(platform::current(), *in); });
}

TAVCOR_API int32_t GetAutoconfigTable(AutoconfigTable* out)
{
    if (out == nullptr)
        return TCPIP_E_ARGUMENT;
    return guarded(TCPIP_E_AUTOCONFIG_QUERY, [&] { return tavcor::readAutoconfigTable(platform::current(), *out); });
}

TAVCOR_API int32_t SetAutoconfigTable(const AutoconfigTable* in)
{
    if (in == nullptr)
        return TCPIP_E_ARGUMENT;
    return guarded(TCPIP_E_AUTOCONFIG_SET, [&] { return tavcor::writeAutoconfigTable(platform::current(), *in); });
}

TAVCOR_API int32_t ReleaseDHCPIP(const char* adapterName)
{
    // A null adapter name reports success without touching any lease.
    if (adapterName == nullptr)
        return TCPIP_SUCCESS;
    return guarded(TCPIP_E_LEASE, [&] {
        // Release and renew share changeLease and its failure code and differ only in the
        // operation passed.
        return tavcor::changeLease(platform::current(), adapterName, tavcor::LeaseOperation::Release);
    });
}

TAVCOR_API int32_t RenewDHCPIP(const char* adapterName)
{
    if (adapterName == nullptr)
        return TCPIP_SUCCESS;
    return guarded(TCPIP_E_LEASE, [&] {
        return tavcor::changeLease(platform::current(), adapterName, tavcor::LeaseOperation::Renew);
    });
}

}  // extern "C"
