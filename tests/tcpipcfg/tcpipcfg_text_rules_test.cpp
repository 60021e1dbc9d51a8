// The library's text rules: name-server lists, netsh scripts and their output, proxy texts and
// connection flags.

#include <gtest/gtest.h>

#include <cstring>

#include "name_server_text.h"
#include "netsh_completion.h"
#include "netsh_script.h"
#include "proxy_text.h"

namespace {

// Builds a request in which address, mask and gateway share one source. Each text is copied with
// strncpy up to the field size minus one into a zeroed struct, so the last byte stays a terminator
// and longer texts are cut.
TcpipParam request(unsigned ipSource, const char* ip, const char* mask, const char* gateway, unsigned dnsSource,
                   const char* dns1, const char* dns2, unsigned winsSource, const char* wins1, const char* wins2)
{
    TcpipParam p{};
    p.size = sizeof p;
    auto set = [](TcpipAddressText& field, const char* text) { std::strncpy(field, text, sizeof field - 1); };
    p.ipSource = p.maskSource = p.gatewaySource = ipSource;
    set(p.ipAddress, ip);
    set(p.subnetMask, mask);
    set(p.gateway, gateway);
    p.dnsSource = dnsSource;
    set(p.dns1, dns1);
    set(p.dns2, dns2);
    p.winsSource = winsSource;
    set(p.wins1, wins1);
    set(p.wins2, wins2);
    return p;
}

TEST(NameServerText, FirstTwoEntriesSplitAtCommasAndCut)
{
    const struct {
        const char* text;
        const char* dns1;
        const char* dns2;
    } cases[] = {
        {"192.168.0.1,192.168.0.2", "192.168.0.1", "192.168.0.2"},
        {"192.168.0.1,192.168.0.2,192.168.0.3", "192.168.0.1", "192.168.0.2"},
        {"192.168.100.100,10.0.0.1", "192.168.100.100", "10.0.0.1"},
        {"10.0.0.1 10.0.0.2", "10.0.0.1 10.0.0", ""},
        {"10.0.0.1", "10.0.0.1", ""},
        {"10.0.0.1,", "10.0.0.1", ""},
        {"1234567890123456789,x", "123456789012345", "x"},
    };
    for (const auto& c : cases) {
        const auto [dns1, dns2] = tavcor::firstTwoNameServers(c.text);
        EXPECT_EQ(dns1, c.dns1) << c.text;
        EXPECT_EQ(dns2, c.dns2) << c.text;
    }
}

TEST(NetshScript, StaticRequestWithGatewayAndTwoNameServers)
{
    const TcpipParam p = request(SOURCE_STATIC, "192.0.2.20", "255.255.255.0", "192.0.2.1", SOURCE_STATIC,
                                 "198.51.100.53", "198.51.100.54", SOURCE_STATIC, "255.255.255.255", "");
    const std::string script = tavcor::fillPlaceholders(tavcor::netshTemplate("{ADAPTER}", p, true, std::nullopt), p);
    EXPECT_EQ(script,
              "set file open ExecNetsh.txt\n"
              "interface ip set address name={ADAPTER} source=static addr=192.0.2.20 mask=255.255.255.0 "
              "gateway=192.0.2.1 gwmetric=1\n"
              "interface ip delete dns all name={ADAPTER}\n"
              "interface ip set dns name={ADAPTER} source=static addr=198.51.100.53\n"
              "interface ip add dns name={ADAPTER} 198.51.100.54 index=2\n");
}

TEST(NetshScript, LinesForEachKindOfRequest)
{
    const struct {
        const char* name;
        TcpipParam request;
        bool scriptOutput;
        std::optional<bool> currentlyDhcp;
        const char* script;
    } cases[] = {
        {"the wizard's switch to automatic settings on a static adapter",
         request(SOURCE_DHCP, "", "", "", SOURCE_DHCP, "", "", SOURCE_STATIC, "", ""), true, false,
         "set file open ExecNetsh.txt\n"
         "interface ip set address name=N source=dhcp\n"
         "interface ip delete dns all name=N\n"
         "interface ip delete wins all name=N\n"},
        {"automatic settings on an adapter that already is automatic",
         request(SOURCE_DHCP, "", "", "", SOURCE_DHCP, "", "", SOURCE_STATIC, "", ""), true, true,
         "set file open ExecNetsh.txt\n"
         "interface ip delete dns all name=N\n"
         "interface ip delete wins all name=N\n"},
        {"current settings unreadable: the address line is written",
         request(SOURCE_DHCP, "", "", "", SOURCE_DHCP, "198.51.100.1", "", SOURCE_DHCP, "192.0.2.9", ""), false,
         std::nullopt,
         "interface ip set address name=N source=dhcp\n"
         "interface ip set dns name=N source=dhcp\n"
         "interface ip set wins name=N source=dhcp\n"},
        {"static without gateway, static WINS (the WINS delete line twice)",
         request(SOURCE_STATIC, "192.0.2.20", "255.255.255.0", "", SOURCE_STATIC, "198.51.100.53", "", SOURCE_STATIC,
                 "192.0.2.30", "192.0.2.31"),
         false, std::nullopt,
         "interface ip set address name=N source=static addr=192.0.2.20 mask=255.255.255.0 gateway=none\n"
         "interface ip delete dns all name=N\n"
         "interface ip delete wins all name=N\n"
         "interface ip set dns name=N source=static addr=198.51.100.53\n"
         "interface ip delete wins all name=N\n"
         "interface ip set wins name=N source=static addr=192.0.2.30\n"
         "interface ip add wins name=N 192.0.2.31 index=2\n"},
        {"static name servers cleared",
         request(SOURCE_STATIC, "192.0.2.20", "255.255.255.0", "192.0.2.1", SOURCE_STATIC, "", "", SOURCE_STATIC,
                 "255.255.255.255", ""),
         false, std::nullopt,
         "interface ip set address name=N source=static addr=192.0.2.20 mask=255.255.255.0 gateway=192.0.2.1 "
         "gwmetric=1\n"
         "interface ip delete dns all name=N\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavcor::fillPlaceholders(tavcor::netshTemplate("N", c.request, c.scriptOutput, c.currentlyDhcp),
                                           c.request),
                  c.script);
    }
}

TEST(NetshScript, PlaceholdersAreReplacedOnlyAsWholeWords)
{
    const TcpipParam p = request(SOURCE_STATIC, "192.0.2.20", "255.255.255.0", "192.0.2.1", SOURCE_DHCP,
                                 "198.51.100.53", "", SOURCE_STATIC, "255.255.255.255", "");
    // Placeholders are replaced only when no letter or digit touches them: DEF_IPX, XDEF_IP and
    // DEF_IP2 stay, while "(DEF_IP)" and "DEF_IP_DEF_MASK" are replaced because a parenthesis or
    // underscore ends the word.
    EXPECT_EQ(tavcor::fillPlaceholders("DEF_IP DEF_IPX XDEF_IP DEF_IP2 (DEF_IP) DEF_IP_DEF_MASK DEF_IP", p),
              "192.0.2.20 DEF_IPX XDEF_IP DEF_IP2 (192.0.2.20) 192.0.2.20_255.255.255.0 192.0.2.20");
    // Values are replaced only where the request's source makes them apply.
    EXPECT_EQ(tavcor::fillPlaceholders("DEF_SOURCE DEF_DNS1 DEF_WINS1 DEF_MASK", p),
              "static DEF_DNS1 DEF_WINS1 255.255.255.0");
    // Inserted text is not searched again for the same placeholder.
    TcpipParam tricky = p;
    std::strcpy(tricky.ipAddress, "DEF_IP");
    // The inserted value "DEF_IP" is not scanned again, so the text is unchanged and the
    // replacement does not loop.
    EXPECT_EQ(tavcor::fillPlaceholders("DEF_IP DEF_IP", tricky), "DEF_IP DEF_IP");
}

TEST(NetshCompletion, OutputIsCompleteOnceNoMoreThanTheFileLineShorterThanTheScript)
{
    using tavcor::NetshProgress;
    const std::string script(100, 's');
    // 27 is the length of "set file open ExecNetsh.txt". For a 100-character script, output of 73
    // characters counts as Done and 72 as Running, while no output at all is Running.
    const std::string complete(100 - 27, 'o');
    EXPECT_EQ(tavcor::NetshCompletion().look(script.size(), complete), NetshProgress::Done);
    EXPECT_EQ(tavcor::NetshCompletion().look(script.size(), complete.substr(1)), NetshProgress::Running);
    EXPECT_EQ(tavcor::NetshCompletion().look(script.size(), std::nullopt), NetshProgress::Running);
    // The text "Unable to access configuration" anywhere in the output gives AccessDenied,
    // whatever the output's length.
    EXPECT_EQ(tavcor::NetshCompletion().look(script.size(), "x\nUnable to access configuration\n"),
              NetshProgress::AccessDenied);

    // A look that cannot read a file keeps what an earlier look found.
    tavcor::NetshCompletion completion;
    EXPECT_EQ(completion.look(script.size(), complete.substr(1)), NetshProgress::Running);
    EXPECT_EQ(completion.look(std::nullopt, complete), NetshProgress::Done);
    EXPECT_EQ(completion.look(std::nullopt, std::nullopt), NetshProgress::Done);
}

TEST(ProxyText, HostAndPortSplitOnlyInTheLastSixCharacters)
{
    const struct {
        const char* entry;
        const char* host;
        const char* port;
    } cases[] = {
        {"10.0.0.5:8080", "10.0.0.5", "8080"},
        {"proxy.example:12345", "proxy.example", "12345"},  // the separator six characters from the end
        {"proxy.example", "proxy.example", ""},
        {"fe80:abcd:1234567", "fe80:abcd:1234567", ""},
        {"a:1", "a", "1"},
        {":80", ":80", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // A ':' is used only if it falls within the last six characters. "proxy.example:12345"
        // splits with the colon sixth from the end. "fe80:abcd:1234567" stays whole because its
        // last colon is eighth from the end, and ":80" also stays whole as the host, with an empty
        // port.
        const auto [host, port] = tavcor::splitHostPort(c.entry);
        EXPECT_EQ(host, c.host) << c.entry;
        EXPECT_EQ(port, c.port) << c.entry;
    }
}

TEST(ProxyText, ServerTextReadAndWritten)
{
    // A server text without any "proto=" entry means one proxy for all protocols; it is stored in
    // http, and sameProxy is set. An empty text does not set sameProxy.
    const auto single = tavcor::parseProxyServer("10.0.0.5:8080");
    EXPECT_TRUE(single.sameProxy);
    EXPECT_EQ(single.http.host, "10.0.0.5");
    EXPECT_EQ(single.http.port, "8080");
    EXPECT_FALSE(tavcor::parseProxyServer("").sameProxy);

    // Entries are separated by spaces, and each is split with the same host/port rule. "socks="
    // gives an empty host.
    const auto each = tavcor::parseProxyServer("ftp=f:21 http=h https=s:443 socks=");
    EXPECT_FALSE(each.sameProxy);
    EXPECT_EQ(each.ftp.host, "f");
    EXPECT_EQ(each.ftp.port, "21");
    EXPECT_EQ(each.http.host, "h");
    EXPECT_EQ(each.http.port, "");
    EXPECT_EQ(each.secure.host, "s");
    EXPECT_EQ(each.socks.host, "");

    tavcor::ProxyServers written;
    written.ftp = {"f", "21"};
    written.http = {"h", ""};
    // Entries are joined with " ;", and an empty port drops the ':'. With sameProxy set, only the
    // http server is written as "host:port", so an empty port leaves "h:".
    EXPECT_EQ(tavcor::proxyServerText(written), "ftp=f:21 ;http=h");
    written.sameProxy = true;
    EXPECT_EQ(tavcor::proxyServerText(written), "h:");
}

TEST(ProxyText, BypassListAndLocalAddresses)
{
    // exceptionsFromBypass removes the "<local>" entry wherever it stands, together with its
    // separator. bypassText adds ";<local>" and writes the ';' only if the list does not already
    // end with one.
    EXPECT_EQ(tavcor::exceptionsFromBypass("intranet;<local>"), "intranet");
    EXPECT_EQ(tavcor::exceptionsFromBypass("<local>"), "");
    EXPECT_EQ(tavcor::exceptionsFromBypass("a;b"), "a;b");
    EXPECT_EQ(tavcor::exceptionsFromBypass("<local>;intranet"), "intranet");  // never a cut entry
    EXPECT_EQ(tavcor::bypassText("a;", true), "a;<local>");
    EXPECT_EQ(tavcor::bypassText("a", true), "a;<local>");
    EXPECT_EQ(tavcor::bypassText("", true), "<local>");
    EXPECT_EQ(tavcor::bypassText("a", false), "a");
}

TEST(ConnectionFlags, ReadTable)
{
    const struct {
        std::uint8_t flags;
        bool detect, script;
    } table[] = {{1, false, false}, {3, false, false}, {5, false, true}, {7, false, true}, {9, true, false},
                 {11, true, false}, {13, true, true},  {15, true, true}, {12, false, false}, {17, false, false}};
    for (const auto& t : table) {
        const auto choice = tavcor::autoconfigFromFlags(t.flags);
        EXPECT_EQ(choice.autoDetect, t.detect) << int(t.flags);
        EXPECT_EQ(choice.useScript, t.script) << int(t.flags);
    }
}

TEST(ConnectionFlags, WriteTable)
{
    // The last two old bytes, 4 and 31, give the same results as 1.
    const std::uint8_t before[] = {1, 3, 5, 7, 9, 11, 13, 15, 4, 31};
    const struct {
        tavcor::AutoconfigChoice request;
        std::uint8_t after[10];
    } table[] = {
        {{false, false}, {1, 3, 1, 3, 1, 3, 1, 3, 1, 1}},
        {{false, true}, {5, 7, 5, 7, 13, 15, 13, 15, 5, 5}},
        {{true, false}, {9, 11, 13, 15, 9, 11, 13, 15, 9, 9}},
        {{true, true}, {13, 15, 13, 15, 13, 15, 13, 15, 13, 13}},
    };
    // Each request is checked against all ten old bytes. For example, old byte 9 with a
    // script-only request must give 13.
    for (const auto& row : table)
        for (std::size_t k = 0; k < std::size(before); ++k)
            EXPECT_EQ(tavcor::flagsForRequest(before[k], row.request), row.after[k])
                << "from " << int(before[k]) << " detect " << row.request.autoDetect << " script "
                << row.request.useScript;
}

}  // namespace
