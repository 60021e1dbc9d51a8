// The answer file of an unattended run and what the end of a road means, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "logic/answer_file.h"
#include "logic/language_table.h"
#include "logic/road_end.h"

namespace {

// On a Problem this records a non-fatal failure with its line, its message and the whole text,
// then returns default Answers, so the caller's later checks fail against defaults instead of the
// test stopping.
answers::Answers accepted(const std::string& text)
{
    auto read = answers::read(text);
    if (const auto* problem = std::get_if<answers::Problem>(&read)) {
        ADD_FAILURE() << "line " << problem->line << ": " << problem->message << "\n" << text;
        return {};
    }
    return std::get<answers::Answers>(read);
}

}  // namespace

TEST(AnswerFile, EveryConnectionTypeWithItsFields)
{
    using answers::ConnectionType;
    // CRLF endings, a ';' comment line, an upper-case key and a mixed-case value are all accepted;
    // the quoted password keeps its inner spaces, ';' and '#', while the spaces outside the quotes
    // are dropped.
    const auto pppoe = accepted("\xEF\xBB\xBF; an installer's file\r\n[Internet]\r\nTYPE = PPPoE\r\nuser = a@b\r\n"
                                "password =  \" p;ss # word \"  \r\n");
    EXPECT_EQ(pppoe.type, ConnectionType::Pppoe);
    EXPECT_EQ(pppoe.user, "a@b");
    EXPECT_EQ(pppoe.password, " p;ss # word ");
    EXPECT_TRUE(pppoe.routerPassword.empty());
    // Sections that are not given leave their optional fields empty: no language position and no
    // network name.
    EXPECT_FALSE(pppoe.languagePosition);
    EXPECT_FALSE(pppoe.networkName);

    // A lower-case section and type are accepted; mac_clone given as lower-case hex with dashes
    // comes back upper-case with colons, so 02-00-5e-00-10-99 becomes 02:00:5E:00:10:99.
    const auto fixed = accepted("[internet]\ntype=static\naddress=203.0.113.20\nmask=255.255.255.0\ngateway=203.0.113.1\n"
                                "dns1=198.51.100.53\nmac_clone = 02-00-5e-00-10-99\n");
    EXPECT_EQ(fixed.type, ConnectionType::Static);
    EXPECT_EQ(fixed.dns1, "198.51.100.53");
    EXPECT_TRUE(fixed.dns2.empty());
    EXPECT_EQ(fixed.macClone, answers::MacClone::Given);
    EXPECT_EQ(fixed.mac, "02:00:5E:00:10:99");

    // mac_clone = yes maps to ThisPc, and the plain "WPA2" is accepted as Wpa2Psk.
    const auto vpn = accepted("[wizard]\nlanguage = de\n[router]\npassword = factory\n[internet]\ntype = l2tp\nuser = u\n"
                              "password = p\nserver = 198.51.100.8\nmac_clone = yes\n[wireless]\nname = Home\nchannel = 11\n"
                              "security = WPA2\nkey = k\n");
    EXPECT_EQ(vpn.type, ConnectionType::L2tp);
    EXPECT_EQ(vpn.languagePosition, 7);  // German in the frame's list
    EXPECT_EQ(vpn.macClone, answers::MacClone::ThisPc);
    EXPECT_EQ(vpn.channel, 11);
    EXPECT_EQ(vpn.security, answers::Security::Wpa2Psk);
    EXPECT_EQ(vpn.key, "k");

    // "factory" in quotes is a password like any other.
    EXPECT_EQ(accepted("[router]\npassword = \"factory\"\n[internet]\ntype = dynamic\n").routerPassword, "factory");
    EXPECT_EQ(accepted("[router]\npassword = s3cret\n[internet]\ntype = dynamic\n").routerPassword, "s3cret");
    // AUTO in capitals gives channel 0, the value that stands for auto; bigpond takes a server
    // name here, whereas pptp is refused for one in the problem cases.
    EXPECT_EQ(accepted("[internet]\ntype = bigpond\nuser = u\npassword = p\nserver = login.example\n[wireless]\n"
                       "channel = AUTO\nsecurity = none\n")
                  .channel,
              0);
}

// Every language of the frame's list by its name and by its folder's code, in any case.
TEST(AnswerFile, EveryLanguageOfTheListByNameAndCode)
{
    // Each entry is tried under three spellings, its list name, the code languageCodeFor gives for
    // its languageId, and the name in lower case, and each must give that entry's index.
    const auto list = languageList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i].name;
        const std::string code = languageCodeFor(list[i].languageId).toStdString();
        std::string lowerName = name;
        // The cast to unsigned char keeps std::tolower away from negative char values, for which
        // its behaviour is undefined.
        std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const std::string& given : {name, code, lowerName}) {
            const auto answers = accepted("[wizard]\nlanguage = " + given + "\n[internet]\ntype = dynamic\n");
            EXPECT_EQ(answers.languagePosition, static_cast<int>(i)) << given;
        }
    }
}

TEST(AnswerFile, ProblemsNameTheirLine)
{
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    // Missing "type" points at the [internet] header, or at 0 when the text has no lines; a
    // repeated section or key is reported at its second occurrence, keys compare without case
    // (type and Type clash), and "007" is refused although it reads as 7.
    const Case cases[] = {
        {"", 0, "[internet] needs \"type\""},
        {"[internet]\n", 1, "[internet] needs \"type\""},
        {"type = dynamic\n", 1, "key \"type\" comes before any [section]"},
        {"[isp]\n", 1, "unknown section [isp]"},
        {"[internet\n", 1, "a section header ends with \"]\""},
        {"[internet]\ntype dynamic\n", 2, "expected KEY = VALUE or [SECTION]"},
        {"[internet]\ntype = dynamic\n[internet]\n", 3, "section [internet] is given twice"},
        {"[internet]\ntype = dynamic\nType = static\n", 3, "\"type\" is given twice in [internet]"},
        {"[internet]\n = dynamic\n", 2, "unknown key \"\" in [internet]"},
        {"[internet]\ntype = dhcp\n", 2, "unknown connection type \"dhcp\""},
        {"[internet]\ntype = pppoe\npassword = p\n", 2, "type pppoe needs \"user\" in [internet]"},
        {"[internet]\ntype = bigpond\nuser = u\npassword = p\nserver =\n", 5, "\"server\" is empty"},
        {"[internet]\ntype = pptp\nuser = u\npassword = p\nserver = vpn.example\n", 5, "\"server\" is \"vpn.example\", not an IPv4"},
        {"[internet]\ntype = pppoe\nuser = u\npassword = p\ngateway = 1.2.3.4\n", 5, "\"gateway\" is not used with type pppoe"},
        {"[internet]\ntype = dynamic\nmac_clone = maybe\n", 3, "\"mac_clone\" is \"maybe\", not yes, no or a MAC"},
        {"[internet]\ntype = dynamic\nmac_clone = 00:11:22:33:44\n", 3, "not yes, no or a MAC"},
        {"[wizard]\nlanguage = Klingon\n[internet]\ntype = dynamic\n", 2, "\"language\" is \"Klingon\", not a language"},
        {"[wireless]\nchannel = 0\n[internet]\ntype = dynamic\n", 2, "not auto or a channel from 1 to 14"},
        {"[wireless]\nchannel = 007\n[internet]\ntype = dynamic\n", 2, "not auto or a channel from 1 to 14"},
        {"[wireless]\nsecurity = wpa3\n[internet]\ntype = dynamic\n", 2, "not disabled, wep64, wpa-psk or wpa2-psk"},
        {"[wireless]\nsecurity = wep64\n[internet]\ntype = dynamic\n", 2, "security WEP64 needs \"key\""},
        {"[wireless]\nkey = k\n[internet]\ntype = dynamic\n", 2, "\"key\" needs \"security\""},
        {"[wireless]\nsecurity = disabled\nkey = k\n[internet]\ntype = dynamic\n", 3, "\"key\" is not used with security disabled"},
        {"[internet]\ntype = dynamic\n[router]\npassword = caf\xC3\n", 4, "not UTF-8 text"},
        {"[internet]\ntype = dynamic\n[router]\npassword = \xC0\xAF\n", 4, "not UTF-8 text"},
        {"[internet]\ntype = dynamic\n[router]\npassword = a\x01z\n", 4, "a control character"},
        {std::string("[internet]\ntype = dynamic\n[router]\npassword = a") + '\0' + "z\n", 4, "a control character"},
    };
    // SCOPED_TRACE adds the case's text to any failure, since several cases share the same
    // expected line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = answers::read(c.text);
        const auto* problem = std::get_if<answers::Problem>(&read);
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->line, c.line);
        EXPECT_NE(problem->message.find(c.message), std::string::npos) << problem->message;
    }
    // The addresses' form, each in the static road.
    for (const char* address : {"1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "1.2.3.4 ", "a.b.c.d", "1.2.3.4.", "-1.2.3.4", "1234.1.1.1"}) {
        SCOPED_TRACE(address);
        const auto read = answers::read(std::string("[internet]\ntype = static\naddress = \"") + address +
                                        "\"\nmask = 255.0.0.0\ngateway = 10.0.0.1\ndns1 = 10.0.0.1\n");
        const auto* problem = std::get_if<answers::Problem>(&read);
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->line, 3);
    }
}

TEST(AnswerFile, ChannelsFromOneToFourteenOrAuto)
{
    const std::string head = "[internet]\ntype = dynamic\n[wireless]\nchannel = ";
    for (const auto& [text, channel] : {std::pair{"auto", 0}, std::pair{"1", 1}, std::pair{"13", 13}, std::pair{"14", 14}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(accepted(head + text + "\n").channel, channel);
    }
    for (const char* text : {"0", "15", "x"}) {
        SCOPED_TRACE(text);
        const auto read = answers::read(head + text + "\n");
        const auto* problem = std::get_if<answers::Problem>(&read);
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->line, 4);
        EXPECT_NE(problem->message.find("not auto or a channel from 1 to 14"), std::string::npos) << problem->message;
    }
}

// The examples of the installer's documentation are files the reader takes, one per type.
TEST(AnswerFile, TheDocumentedExamplesAreAccepted)
{
    // An unreadable file gives an empty document and no blocks, which then fails the count of
    // types below.
    std::ifstream in(std::string(OSTSETUP_SOURCE_DIR) + "/docs/answers.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string document = text.str();
    // The capture runs from the ini fence up to the first backtick, so each block's text must hold
    // no backtick.
    const std::regex block("```ini\n([^`]*)```");
    std::set<answers::ConnectionType> types;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), block); it != std::sregex_iterator(); ++it)
        types.insert(accepted((*it)[1].str()).type);
    // Six distinct types over all blocks, so each connection type has at least one accepted
    // example.
    EXPECT_EQ(types.size(), 6u);
}

// The same notice key can mean different ends by page: WAN_DISCONNECTED is Cable on page 8 but
// InternetCheck on page 18; an empty key is AnswerRefused on pages 11 and 16 but NotRun on page
// 18; page 0 gives NotRun even for a known key.
TEST(RoadEnd, NoticesMeanTheirFailureOnTheirPage)
{
    struct Case {
        int page;
        const char* key;
        RoadEnd end;
    };
    const Case cases[] = {
        {7, "IDS_STRING_NO_ADAPTER", RoadEnd::NoAdapter},
        {7, "IDS_STRING_CABLE_ERROR", RoadEnd::Cable},
        {7, "IDS_STRING_NO_DEVICE", RoadEnd::NoRouter},
        {7, "IDS_STRING_LOGIN_PW_ERROR", RoadEnd::PasswordRefused},
        {8, "IDS_STRING_WAN_DISCONNECTED", RoadEnd::Cable},
        {11, "", RoadEnd::AnswerRefused},
        {16, "", RoadEnd::AnswerRefused},
        {18, "IDS_STRING_DNS_ERROR", RoadEnd::InternetCheck},
        {18, "IDS_STRING_WAN_DISCONNECTED", RoadEnd::InternetCheck},
        {18, "IDS_STRING_WAN_IP_FAIL", RoadEnd::InternetCheck},
        {18, "IDS_STRING_ROUTER_NO_ANSWER", RoadEnd::RouterRefused},
        {18, "", RoadEnd::NotRun},
        {0, "IDS_STRING_NO_DEVICE", RoadEnd::NotRun},
    };
    // The page and key are printed with any mismatch, since several rows share a key or a page.
    for (const Case& c : cases)
        EXPECT_EQ(endForNotice(c.page, c.key), c.end) << c.page << " " << c.key;
    // The rows are the exit codes, in order.
    for (std::size_t i = 0; i < roadEnds().size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(roadEnds()[i].end), i);
}
