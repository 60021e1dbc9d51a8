// The shared library as the wizard uses it: loaded by name at run time, functions bound by name,
// working on the simulated PC that OSTSETUP_MACHINE names.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "elf_symbols.h"
#include "tavcor.h"
#include "temp_machine.h"

namespace {

// The adapter identifier handed to each per-adapter call below.
constexpr const char* kAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

TEST(TavcorLibrary, ExportsExactlyItsTenFunctions)
{
    // Compares with the whole set of defined dynamic symbols, so an extra export fails the test as
    // well as a missing one; undefined imports are not counted.
    EXPECT_EQ(testsupport::definedDynamicSymbols(TAVCOR_LIBRARY_PATH),
              (std::set<std::string>{"GetTcpipParam", "GetTcpipParamEx", "SetTcpipParam", "GetDNSAddressList",
                                     "GetProxyTable", "SetProxyTable", "GetAutoconfigTable", "SetAutoconfigTable",
                                     "ReleaseDHCPIP", "RenewDHCPIP"}));
}

TEST(TavcorLibrary, SwitchesTheXpProfileToAutomaticAddressingThroughDlopen)
{
    // The environment is set before dlopen, pointing the library at this temporary copy of the xp
    // profile and at STANDINS_DIR.
    TempMachine machine(profile("xp"));
    ::setenv("OSTSETUP_MACHINE", machine.directory().c_str(), 1);
    ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);

    // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails here
    // and dlerror gives the reason.
    void* library = ::dlopen(TAVCOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // Casting to the types of the tavcor.h declarations makes the compiler check each call below
    // against the header.
    auto getParam = reinterpret_cast<decltype(&GetTcpipParam)>(::dlsym(library, "GetTcpipParam"));
    auto getParamEx = reinterpret_cast<decltype(&GetTcpipParamEx)>(::dlsym(library, "GetTcpipParamEx"));
    auto setParam = reinterpret_cast<decltype(&SetTcpipParam)>(::dlsym(library, "SetTcpipParam"));
    auto getProxy = reinterpret_cast<decltype(&GetProxyTable)>(::dlsym(library, "GetProxyTable"));
    auto getDns = reinterpret_cast<decltype(&GetDNSAddressList)>(::dlsym(library, "GetDNSAddressList"));
    ASSERT_TRUE(getParam && getParamEx && setParam && getProxy && getDns);

    // The profile must start with a static address; otherwise the switch below would prove
    // nothing.
    TcpipParam before{};
    ASSERT_EQ(getParam(kAdapter, &before), TCPIP_SUCCESS);
    EXPECT_EQ(before.ipSource, SOURCE_STATIC);

    TcpipParam automatic{};
    automatic.size = sizeof automatic;
    automatic.ipSource = automatic.maskSource = automatic.gatewaySource = automatic.dnsSource = SOURCE_DHCP;
    // WINS stays static while address, mask, gateway and DNS move to DHCP.
    automatic.winsSource = SOURCE_STATIC;
    EXPECT_EQ(setParam(kAdapter, &automatic), TCPIP_SUCCESS);

    TcpipParamEx after{};
    // callerArea is filled with 0x77, and after the call its bytes 0 and 67 must still hold that
    // value, so the call must leave them as the caller set them.
    std::memset(after.callerArea, 0x77, sizeof after.callerArea);
    ASSERT_EQ(getParamEx(kAdapter, &after), TCPIP_SUCCESS);
    EXPECT_EQ(after.param.ipSource, SOURCE_DHCP);
    EXPECT_STREQ(after.param.ipAddress, "192.168.1.100");
    EXPECT_STREQ(after.param.gateway, "192.168.1.1");
    EXPECT_STREQ(after.dhcpServer, "192.168.1.1");
    EXPECT_EQ(after.callerArea[0], 0x77);
    EXPECT_EQ(after.callerArea[67], 0x77);

    ProxyTable proxy{};
    EXPECT_EQ(getProxy(&proxy), TCPIP_SUCCESS);
    EXPECT_EQ(proxy.useProxy, 0u);
    // A null output pointer is rejected with TCPIP_E_ARGUMENT.
    EXPECT_EQ(getDns(kAdapter, nullptr), TCPIP_E_ARGUMENT);
    ::dlclose(library);
}

// The Vista profile uses the proxy 10.0.0.5:8080 (flags byte 3). Turning on automatic detection
// through the exports keeps the proxy bit, so the proxy is still in use afterwards.
TEST(TavcorLibrary, AutomaticDetectionOnTheVistaProfileKeepsItsProxy)
{
    TempMachine machine(profile("vista"));
    ::setenv("OSTSETUP_MACHINE", machine.directory().c_str(), 1);
    ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);

    void* library = ::dlopen(TAVCOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto getProxy = reinterpret_cast<decltype(&GetProxyTable)>(::dlsym(library, "GetProxyTable"));
    auto getAuto = reinterpret_cast<decltype(&GetAutoconfigTable)>(::dlsym(library, "GetAutoconfigTable"));
    auto setAuto = reinterpret_cast<decltype(&SetAutoconfigTable)>(::dlsym(library, "SetAutoconfigTable"));
    ASSERT_TRUE(getProxy && getAuto && setAuto);

    ProxyTable before{};
    ASSERT_EQ(getProxy(&before), TCPIP_SUCCESS);
    EXPECT_EQ(before.useProxy, 1u);
    EXPECT_STREQ(before.httpHost, "10.0.0.5");

    // Turns automatic detection on with no script; the const_cast is there only because the field
    // is a char*.
    AutoconfigTable detect{1, 0, const_cast<char*>("")};
    EXPECT_EQ(setAuto(&detect), TCPIP_SUCCESS);

    AutoconfigTable after{};
    ASSERT_EQ(getAuto(&after), TCPIP_SUCCESS);
    EXPECT_EQ(after.autoDetect, 1u);
    EXPECT_EQ(after.useScript, 0u);
    // Freed with std::free, because the test treats the returned script address as its own.
    std::free(after.scriptAddress);

    // Reads the simulated machine's registry directly instead of going through the library.
    const auto state = machine.state();
    const auto* settings = state.currentUser.get(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", "DefaultConnectionSettings");
    ASSERT_NE(settings, nullptr);
    // Byte 8 of DefaultConnectionSettings holds the flags; this size check guards the read, and 11
    // is 0x03 | 0x08.
    ASSERT_GT(settings->data.size(), 8u);
    EXPECT_EQ(int(settings->data[8]), 11);  // 3 with bit 8 set

    // Read back through the export: the host and port survive the change, not only the proxy flag.
    ProxyTable proxy{};
    ASSERT_EQ(getProxy(&proxy), TCPIP_SUCCESS);
    EXPECT_EQ(proxy.useProxy, 1u);
    EXPECT_EQ(proxy.sameProxy, 1u);
    EXPECT_STREQ(proxy.httpHost, "10.0.0.5");
    EXPECT_STREQ(proxy.httpPort, "8080");
    ::dlclose(library);
}

}  // namespace
