// A program that chooses a simulated PC in code, with OSTSETUP_MACHINE unset, shares it with
// every library it uses: libtavcor loaded by name and libvexo linked in work on that machine and
// start nothing on this host.

#include <gtest/gtest.h>

#include <cstring>

#include "host_program_traps.h"
#include "platform/module_loader.h"
#include "platform/system.h"
#include "tavcor.h"
#include "temp_machine.h"
#include "vexo.h"

namespace {

constexpr const char* kXpAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

class ChosenMachine : public ::testing::Test {
protected:
    void choose(const nlohmann::json& description)
    {
        ::unsetenv("OSTSETUP_MACHINE");
        ::unsetenv("OSTSETUP_STANDINS");
        machine_ = std::make_unique<TempMachine>(description);
        platform::replaceCurrent(platform::openMachine(machine_->directory().string()));
    }
    void TearDown() override { platform::replaceCurrent(nullptr); }

    std::unique_ptr<TempMachine> machine_;
};

TEST_F(ChosenMachine, TavcorLoadedByNameReadsAndChangesIt)
{
    choose(profile("xp"));
    HostProgramTraps traps({"netsh", "net", "ping", "sh", "bash"});
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    const auto library = platform::LoadedModule::load("Tavcor.dll");
    ASSERT_TRUE(library);
    auto* get = reinterpret_cast<decltype(&GetTcpipParam)>(library->symbol("GetTcpipParam"));
    auto* set = reinterpret_cast<decltype(&SetTcpipParam)>(library->symbol("SetTcpipParam"));
    ASSERT_TRUE(get && set);

    // An adapter, addresses and name servers that only the simulated PC has.
    TcpipParam before{};
    ASSERT_EQ(get(kXpAdapter, &before), TCPIP_SUCCESS);
    EXPECT_EQ(before.ipSource, SOURCE_STATIC);
    EXPECT_STREQ(before.ipAddress, "192.168.0.50");
    EXPECT_STREQ(before.dns1, "192.168.0.254");

    TcpipParam automatic{};
    automatic.size = sizeof automatic;
    automatic.ipSource = automatic.maskSource = automatic.gatewaySource = automatic.dnsSource = SOURCE_DHCP;
    ASSERT_EQ(set(kXpAdapter, &automatic), TCPIP_SUCCESS);

    TcpipParam after{};
    ASSERT_EQ(get(kXpAdapter, &after), TCPIP_SUCCESS);
    EXPECT_EQ(after.ipSource, SOURCE_DHCP);
    EXPECT_STREQ(after.ipAddress, "192.168.1.100");  // the lease of the profile's DHCP server
    const auto state = machine_->state();
    EXPECT_TRUE(state.adapters.front().dhcp);

    // The machine's own netsh did the work; nothing of this host was started.
    bool netshOnTheMachine = false;
    for (const auto& entry : machine_->store().log())
        netshOnTheMachine |= entry.value("file", "") == "netsh.exe" && entry.value("standIn", false);
    EXPECT_TRUE(netshOnTheMachine);
    for (const auto& name : traps.names())
        EXPECT_FALSE(traps.ran(name)) << name << " was started on this host";
}

TEST_F(ChosenMachine, LibvexoBindsAnAdapterOnlyItHas)
{
    // An Ethernet adapter named like this host's loopback interface: this host's own "lo" is no
    // Ethernet adapter, so only a library on the simulated PC can bind it.
    choose({{"os", "xp"},
            {"adapters", nlohmann::json::array({{{"id", "lo"}, {"address", "127.0.0.1"}, {"mask", "255.0.0.0"}}})}});
    ASSERT_EQ(VEXO_Initialize(), 1);
    VEXOService* service = VEXO_OpenVEXOService();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(VEXO_BindAdapter(service, "lo"), 1);
    EXPECT_EQ(VEXO_BindAdapter(service, "{NOT-ON-THE-MACHINE}"), 0);
    VEXO_CloseVEXOService(service);
    VEXO_Deinitialize();
}

}  // namespace
