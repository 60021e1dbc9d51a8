#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace testsupport {

// The lab that scripts/test sets up: this process runs in one namespace, a second namespace on
// the same LAN segment plays the other hosts.
struct NetworkLab {
    std::string peerNamespace;
    std::string adapter;      // this host's interface
    std::string peerAdapter;  // the peer's interface

    static std::optional<NetworkLab> fromEnvironment()
    {
        const char* peer = std::getenv("VEXO_TEST_PEER_NETNS");
        const char* adapter = std::getenv("VEXO_TEST_ADAPTER");
        const char* peerAdapter = std::getenv("VEXO_TEST_PEER_ADAPTER");
        if (peer == nullptr || adapter == nullptr || peerAdapter == nullptr)
            return std::nullopt;
        return NetworkLab{peer, adapter, peerAdapter};
    }
};

#define REQUIRE_NETWORK_LAB(lab)                                                                  \
    const auto lab##Found = testsupport::NetworkLab::fromEnvironment();                            \
    if (!lab##Found)                                                                               \
        GTEST_SKIP() << "needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)"; \
    const testsupport::NetworkLab& lab = *lab##Found

// Runs fn on a thread that has entered the named network namespace; whatever sockets fn creates
// belong to that namespace for their whole life.
template <class Fn>
auto inNetworkNamespace(const std::string& name, Fn fn)
{
    using Result = decltype(fn());
    std::optional<Result> result;
    std::thread([&] {
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        if (entered)
            result.emplace(fn());
    }).join();
    return result;
}

}  // namespace testsupport
