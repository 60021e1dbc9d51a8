#include "netinspect/network_check.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/system.h"

CNetworkCheck::CNetworkCheck(const std::string& adapterName) : adapterName_(adapterName)
{
    const std::string narrow =
        platform::toCodePage(adapterName, platform::current().operatingSystem().ansiCodePage());
    std::strncpy(narrowName_, narrow.c_str(), sizeof narrowName_ - 1);

    library_ = platform::LoadedModule::load("Tavcor.dll");
    if (library_) {
        auto* getEx = reinterpret_cast<decltype(&GetTcpipParamEx)>(library_->symbol("GetTcpipParamEx"));
        auto* get = reinterpret_cast<decltype(&GetTcpipParam)>(library_->symbol("GetTcpipParam"));
        auto* set = reinterpret_cast<decltype(&SetTcpipParam)>(library_->symbol("SetTcpipParam"));
        auto* proxy = reinterpret_cast<decltype(&GetProxyTable)>(library_->symbol("GetProxyTable"));
        // All four or none: a library that lacks one is treated as no library.
        if (getEx && get && set && proxy) {
            getTcpipParamEx_ = getEx;
            getTcpipParam_ = get;
            setTcpipParam_ = set;
            getProxyTable_ = proxy;
        }
    }
    if (getProxyTable_ != nullptr && getProxyTable_(&proxyTable_) == TCPIP_SUCCESS && proxyTable_.useProxy != 0 &&
        proxyTable_.httpHost != nullptr)
        proxyServer_ = proxyTable_.httpHost;
}

namespace {

// The host reports a missing address as "0.0.0.0", which is no host to ask: it would answer for
// this PC itself.
std::string addressOrEmpty(const char* field, std::size_t size)
{
    std::string text(field, strnlen(field, size));
    return text == "0.0.0.0" ? std::string() : text;
}

}  // namespace

std::optional<TcpipParam> CNetworkCheck::readParam()
{
    TcpipParam param{};
    param.size = sizeof param;
    if (getTcpipParam_ == nullptr || getTcpipParam_(narrowName_, &param) != TCPIP_SUCCESS)
        return std::nullopt;
    return param;
}

int CNetworkCheck::answers(const std::string& host)
{
    return pinger_.PingUsingRawSocket(host, 4, 0) == 1 || pinger_.PingWithRetries(3, host) == 1 ? 1 : 0;
}

int CNetworkCheck::CheckGateway()
{
    TcpipParamEx param{};
    param.param.size = sizeof param.param;
    if (getTcpipParamEx_ != nullptr)
        getTcpipParamEx_(narrowName_, &param);
    const std::string gateway = addressOrEmpty(param.param.gateway, sizeof param.param.gateway);
    if (gateway.empty())
        return 0;
    if (pinger_.PingUsingRawSocket(gateway, 4, 0) == 1)
        return 1;
    pinger_.PingWithRetries(3, kMakerWebHost);  // its answer does not decide
    return pinger_.PingWithRetries(3, gateway);
}

int CNetworkCheck::CheckDns()
{
    const auto param = readParam();
    if (!param || addressOrEmpty(param->dns1, sizeof param->dns1).empty())
        return 0;
    for (const char* server : {param->dns1, param->dns2}) {
        const std::string text = addressOrEmpty(server, sizeof param->dns1);
        if (!text.empty() && answers(text) == 1)
            return 1;
    }
    return 0;
}

int CNetworkCheck::CheckProxy() { return proxyServer_.empty() ? 1 : answers(proxyServer_); }

int CNetworkCheck::IsDhcp()
{
    const auto param = readParam();
    return param && param->ipSource == SOURCE_DHCP ? 1 : 0;
}

int CNetworkCheck::SwitchToDhcp()
{
    if (IsDhcp() == 1)
        return 1;
    if (setTcpipParam_ == nullptr)
        return TCPIP_E_ADAPTER;
    TcpipParam automatic{};
    automatic.size = sizeof automatic;
    automatic.ipSource = automatic.maskSource = automatic.gatewaySource = automatic.dnsSource = SOURCE_DHCP;
    automatic.winsSource = SOURCE_STATIC;
    return setTcpipParam_(narrowName_, &automatic);
}

int CNetworkCheck::HasUsableAddress()
{
    const auto param = readParam();
    return param && (param->ipSource != SOURCE_DHCP || !addressOrEmpty(param->gateway, sizeof param->gateway).empty())
               ? 1
               : 0;
}

int CNetworkCheck::PingHost(const std::string& host, int count, int method)
{
    return method == 0 ? pinger_.PingUsingRawSocket(host, count, 0) : pinger_.PingWithRetries(count, host);
}
