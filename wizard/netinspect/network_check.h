#pragma once

#include <optional>
#include <string>

#include "netinspect/ping.h"
#include "platform/module_loader.h"
#include "tavcor.h"

// The PC-side checks of one adapter, through the TCP/IP configuration library loaded by name at
// run time. When the library or one of its functions is missing, every check fails cleanly.
class CNetworkCheck {
public:
    // The maker's public web host, pinged before the gateway's second chance.
    static constexpr const char* kMakerWebHost = "www.tarvex.example";

    explicit CNetworkCheck(const std::string& adapterName);

    int CheckGateway();
    int CheckDns();
    int CheckProxy();
    int IsDhcp();
    int SwitchToDhcp();
    int HasUsableAddress();
    int PingHost(const std::string& host, int count, int method);

    bool bound() const { return getTcpipParam_ != nullptr; }
    const std::string& proxyServer() const { return proxyServer_; }
    const CPing& pinger() const { return pinger_; }

private:
    // Both ways in their fixed order: four raw echo requests, then up to three of the host's.
    int answers(const std::string& host);
    std::optional<TcpipParam> readParam();

    std::string adapterName_;
    char narrowName_[40] = {};
    std::optional<platform::LoadedModule> library_;
    decltype(&GetTcpipParamEx) getTcpipParamEx_ = nullptr;
    decltype(&GetTcpipParam) getTcpipParam_ = nullptr;
    decltype(&SetTcpipParam) setTcpipParam_ = nullptr;
    decltype(&GetProxyTable) getProxyTable_ = nullptr;
    ProxyTable proxyTable_{};
    std::string proxyServer_;
    CPing pinger_;
};
