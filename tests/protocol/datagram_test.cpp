/*
 * Tests the internal datagram layer: encodeDatagram builds outgoing bytes, checkDatagram validates
 * a received header, and the decode functions turn an attribute area into entries or into an
 * existing request list. Expectations come either from fixed offsets or from
 * testsupport::WireMessage. The fixed offsets are the opcode at 4, the sequence at 5, the
 * big-endian length at 6 and 7, the flags at 10, the digest at 12 to 27, the MAC at 28 to 33 and
 * the version at 34, within a 36-byte header. WireMessage encodes datagrams on its own, and
 * through rawArea it can also produce malformed areas. The Security mode decides whether the
 * 16-byte digest is written, and digestMatches verifies it.
 */
#include <gtest/gtest.h>

#include <string>

#include "datagram.h"
#include "wire.h"

namespace {

using testsupport::Bytes;
using testsupport::WireEntry;
using testsupport::WireMessage;
using vexo::Security;

// Every list gets the same MAC, and each value is copied byte for byte from its string.
AttributeList listOf(std::initializer_list<std::pair<Bytes, std::string>> attributes)
{
    AttributeList list;
    list.mac = {0x02, 0, 0x5E, 0, 0, 2};
    for (const auto& [id, value] : attributes)
        list.attributes.push_back({id, Bytes(value.begin(), value.end())});
    return list;
}

TEST(DatagramEncoding, ExamplesOfEachMessageKind)
{
    const Security none;
    // A discover request encodes to the 36-byte header alone, whatever attributes the list holds.
    // The length field reads 0x00, 0x24, which is 36 big-endian.
    const AttributeList discover = listOf({{{1, 0, 2}, ""}, {{1, 0, 5}, ""}, {{1, 0, 7}, ""}, {{1, 0, 8}, ""}});
    const auto d = vexo::encodeDatagram(discover, vexo::kDiscoverRequest, 0, 0, none);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), 36u);
    EXPECT_EQ((*d)[6], 0x00);
    EXPECT_EQ((*d)[7], 0x24);

    // A set entry is an ID length byte, the ID, a two-byte entry length and the value. The entry
    // length counts all four parts: 1 + 3 + 2 + 4 = 10 = 0x0A. The datagram is 36 + 10 = 46 bytes.
    const auto set = vexo::encodeDatagram(listOf({{{10, 1, 3}, "save"}}), vexo::kSetRequest, 9, 0, none);
    ASSERT_TRUE(set);
    EXPECT_EQ(Bytes(set->begin() + 36, set->end()), (Bytes{3, 10, 1, 3, 0x00, 0x0A, 's', 'a', 'v', 'e'}));
    EXPECT_EQ((*set)[7], 46);

    const auto get = vexo::encodeDatagram(listOf({{{11, 1, 4}, ""}}), vexo::kGetRequest, 0, 0, none);
    ASSERT_TRUE(get);
    // A get request uses the short form without the value, so its entry length is 1 + 3 + 2 = 6.
    EXPECT_EQ(Bytes(get->begin() + 36, get->end()), (Bytes{0x03, 0x0B, 0x01, 0x04, 0x00, 0x06}));

    // Set responses carry six zero bytes, whatever the list holds.
    const auto setResponse = vexo::encodeDatagram(listOf({{{10, 1, 3}, "save"}}), vexo::kSetResponse, 9, 0, none);
    ASSERT_TRUE(setResponse);
    // The six zero bytes make 36 + 6 = 42 bytes.
    EXPECT_EQ(setResponse->size(), 42u);
    EXPECT_EQ(Bytes(setResponse->begin() + 36, setResponse->end()), Bytes(6, 0));
}

TEST(DatagramEncoding, WholeDatagramMatchesTheWireLayout)
{
    // A get response uses full entries like a set request, and result code 3 lands in the flags
    // byte as 0x03.
    AttributeList list = listOf({{{11, 1, 4}, "192.0.2.9"}, {{12, 3, 1, 5}, "Home"}});
    WireMessage expected;
    expected.opcode = vexo::kGetResponse;
    expected.sequence = 77;
    expected.flags = 0x03;
    expected.entries = {{{11, 1, 4}, testsupport::bytesOf("192.0.2.9")}, {{12, 3, 1, 5}, testsupport::bytesOf("Home")}};
    EXPECT_EQ(vexo::encodeDatagram(list, vexo::kGetResponse, 77, 3, Security{}), expected.encode());
}

TEST(DatagramEncoding, FlagsByteBySecurityMode)
{
    struct Case {
        std::uint8_t mode;
        std::uint8_t resultCode;
        std::uint8_t flags;
    };
    // Mode 1 sets 0x10 above the result code and writes a digest. Modes 0 and 9 copy only the
    // result code. Mode 2 gives 0x00 even with result code 5.
    for (const Case c : {Case{0, 0, 0x00}, Case{0, 3, 0x03}, Case{1, 0, 0x10}, Case{1, 5, 0x15}, Case{2, 5, 0x00},
                         Case{9, 5, 0x05}}) {
        const auto d = vexo::encodeDatagram(listOf({}), vexo::kGetResponse, 0, c.resultCode, Security{c.mode, {}});
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)[10], c.flags) << "mode " << int(c.mode) << " result " << int(c.resultCode);
        // A digest counts as written when any of bytes 12 to 27 is nonzero.
        const bool digested = std::any_of(d->begin() + 12, d->begin() + 28, [](auto b) { return b != 0; });
        EXPECT_EQ(digested, c.mode == 1);
    }
}

TEST(DatagramDigest, IsHmacMd5OverTheDatagramWithZeroedDigestField)
{
    // The keys are empty, short, and 100 bytes. The last is longer than MD5's 64-byte block, so
    // HMAC hashes it first.
    for (const Bytes& key : {Bytes{}, testsupport::bytesOf("admin"), Bytes(100, 0x42)}) {
        const auto d = vexo::encodeDatagram(listOf({{{11, 1, 1}, ""}}), vexo::kGetRequest, 4, 0,
                                            Security{vexo::kSecurityAuthenticated, key});
        ASSERT_TRUE(d);
        Bytes zeroed = *d;
        // The digest covers the whole datagram with its own 16 bytes zeroed, so checking it means
        // zeroing them before recomputing.
        std::fill(zeroed.begin() + 12, zeroed.begin() + 28, 0);
        EXPECT_EQ(Bytes(d->begin() + 12, d->begin() + 28), testsupport::hmacMd5(key, zeroed));
        EXPECT_TRUE(vexo::digestMatches(*d, key));
        EXPECT_FALSE(vexo::digestMatches(*d, testsupport::bytesOf("wrong")));
    }
}

TEST(DatagramEncoding, ListThatDoesNotFitTheSendBufferIsRefused)
{
    // 36 header bytes + one entry of 3 + 1 ID byte + value: 8192 bytes exactly fit.
    const std::string fits(8192 - 36 - 4, 'x');
    EXPECT_TRUE(vexo::encodeDatagram(listOf({{{1}, fits}}), vexo::kSetRequest, 0, 0, Security{}));
    // One more value byte gives 8193 bytes, one over the limit, and the encoder returns an empty
    // optional instead of a truncated datagram.
    EXPECT_FALSE(vexo::encodeDatagram(listOf({{{1}, fits + "x"}}), vexo::kSetRequest, 0, 0, Security{}));
    // Short entries count only their ID.
    EXPECT_TRUE(vexo::encodeDatagram(listOf({{{1}, fits + "x"}}), vexo::kGetRequest, 0, 0, Security{}));
}

TEST(DatagramChecks, MalformedHeadersAreRefused)
{
    WireMessage message;
    message.opcode = vexo::kGetResponse;
    message.sequence = 200;
    // The flags value 0x19 splits into result code 9 in the low four bits and the auth flag from
    // 0x10.
    message.flags = 0x19;
    const Bytes good = message.encode();
    const auto header = vexo::checkDatagram(good);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->opcode, vexo::kGetResponse);
    EXPECT_EQ(header->sequence, 200);
    EXPECT_EQ(header->resultCode, 9);
    EXPECT_EQ(header->authFlag, 1);

    Bytes shortDatagram(good.begin(), good.begin() + 35);
    // The datagram is cut to 35 bytes and its length field updated to match, so only the size
    // below the header rejects it.
    shortDatagram[7] = 35;
    Bytes wrongMagic = good;
    wrongMagic[3] = 0x39;
    Bytes longerThanSaid = good;
    // One byte beyond what the length field says is refused, so the length must match the datagram
    // exactly.
    longerThanSaid.push_back(0);
    Bytes wrongVersion = good;
    wrongVersion[34] = 3;
    for (const Bytes& bad : {shortDatagram, wrongMagic, longerThanSaid, wrongVersion, Bytes{}})
        EXPECT_FALSE(vexo::checkDatagram(bad));
}

// Attribute areas that a peer may send, well-formed or not.
struct AreaCase {
    const char* name;
    Bytes area;
    bool valid;
};

// In "two entries" the first entry is 2, 10, 1, 0, 6, 'x', with an entry length of 1 + 2 + 2 + 1 =
// 6. The invalid areas are: a length of 4, below the 5-byte header of a two-byte ID; a zero
// length; a length of 9 where only 6 bytes remain; an ID length of 9 with 2 bytes after it; and a
// leftover byte too short to start an entry.
const std::vector<AreaCase> kSetAreas = {
    {"two entries", {2, 10, 1, 0, 6, 'x', 3, 10, 1, 3, 0, 10, 's', 'a', 'v', 'e'}, true},
    {"empty value", {2, 10, 1, 0, 5}, true},
    {"empty area", {}, true},
    {"entry length below its header", {2, 10, 1, 0, 4}, false},
    {"entry length zero", {0, 0, 0}, false},
    {"entry runs past the datagram", {2, 10, 1, 0, 9, 'x'}, false},
    {"ID runs past the datagram", {9, 10, 1}, false},
    {"stray byte after the last entry", {2, 10, 1, 0, 5, 7}, false},
};

TEST(DatagramDecoding, SetRequestEntries)
{
    for (const AreaCase& c : kSetAreas) {
        SCOPED_TRACE(c.name);
        WireMessage message;
        message.opcode = vexo::kSetRequest;
        message.rawArea = c.area;
        // Any invalid entry rejects the whole request; no partial list comes back.
        const auto attributes = vexo::decodeSetRequest(message.encode());
        EXPECT_EQ(attributes.has_value(), c.valid);
    }
    WireMessage message;
    message.opcode = vexo::kSetRequest;
    message.rawArea = kSetAreas[0].area;
    const auto attributes = vexo::decodeSetRequest(message.encode());
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->size(), 2u);
    EXPECT_EQ((*attributes)[0].id, (Bytes{10, 1}));
    EXPECT_EQ((*attributes)[0].value, (Bytes{'x'}));
    EXPECT_EQ((*attributes)[1].value, testsupport::bytesOf("save"));
}

TEST(DatagramDecoding, GetRequestEntries)
{
    WireMessage message;
    message.opcode = vexo::kGetRequest;
    message.shortEntries = true;
    // The request is encoded in the short get form, and the decoded entries have empty values.
    message.entries = {{{11, 1, 4}, {}}, {{12, 3, 1, 5}, {}}};
    const auto attributes = vexo::decodeGetRequest(message.encode());
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->size(), 2u);
    EXPECT_EQ((*attributes)[1].id, (Bytes{12, 3, 1, 5}));
    EXPECT_TRUE((*attributes)[1].value.empty());

    // A get entry's length must be exactly 1 + ID length + 2. For a three-byte ID, 5 is too short,
    // and 7 claims a value byte the datagram lacks.
    const std::pair<const char*, Bytes> malformed[] = {
        {"entry length below its header", {3, 11, 1, 4, 0, 5}},
        {"entry lengths add up past the datagram", {3, 11, 1, 4, 0, 7}},
        {"truncated entry", {3, 11, 1}},
    };
    for (const auto& [name, area] : malformed) {
        message.rawArea = area;
        EXPECT_FALSE(vexo::decodeGetRequest(message.encode())) << name;
    }
}

TEST(DatagramDecoding, ResponseFillsOnlyWhatTheInOrderWalkMeets)
{
    struct Case {
        const char* name;
        std::vector<WireEntry> entries;
        std::vector<std::string> values;  // of the request's attributes afterwards
    };
    // In the request list, a comes first, b second and c third. The decoder searches forward from
    // just past the last filled attribute. So in reversed order, c fills the third attribute, and
    // b and a, which lie before it, are never found. An entry with no match anywhere, like {9}, is
    // skipped.
    const Bytes a{11, 0, 1}, b{11, 0, 2}, c{10, 1, 2};
    const std::vector<Case> cases = {
        {"same order", {{a, {'1'}}, {b, {'0'}}, {c, {'5', '0'}}}, {"1", "0", "50"}},
        {"one missing keeps its value", {{a, {'1'}}, {c, {'5', '0'}}}, {"1", "old", "50"}},
        {"reversed order fills only the first met", {{c, {'5', '0'}}, {b, {'0'}}, {a, {'1'}}}, {"old", "old", "50"}},
        {"extra entries after the last are ignored", {{a, {'1'}}, {b, {'0'}}, {c, {'5'}}, {{9}, {'z'}}}, {"1", "0", "5"}},
        {"no entries", {}, {"old", "old", "old"}},
        {"empty value replaces", {{a, {}}}, {"", "old", "old"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Each case starts from a fresh list with every value set to "old", so any change comes
        // from the response.
        AttributeList request = listOf({{a, "old"}, {b, "old"}, {c, "old"}});
        WireMessage response;
        response.opcode = vexo::kGetResponse;
        response.entries = t.entries;
        ASSERT_TRUE(vexo::decodeResponseInto(response.encode(), request));
        for (std::size_t k = 0; k < t.values.size(); ++k)
            EXPECT_EQ(std::string(request.attributes[k].value.begin(), request.attributes[k].value.end()), t.values[k]);
    }
}

TEST(DatagramDecoding, ResponseMarksTheAttributesItFilled)
{
    const Bytes a{11, 1, 1}, b{99, 9, 9}, c{11, 1, 7};
    AttributeList request = listOf({{a, ""}, {b, ""}, {c, ""}});
    WireMessage response;
    response.opcode = vexo::kGetResponse;
    // b gets no entry and stays unanswered. c comes back empty and is marked answered, so the
    // answered flag separates the two cases where the values alone cannot.
    response.entries = {{a, {'T'}}, {c, {}}};
    ASSERT_TRUE(vexo::decodeResponseInto(response.encode(), request));
    EXPECT_TRUE(request.attributes[0].answered);
    EXPECT_FALSE(request.attributes[1].answered);  // left out
    EXPECT_TRUE(request.attributes[2].answered);   // returned empty
    EXPECT_TRUE(request.attributes[2].value.empty());
}

TEST(DatagramDecoding, MalformedResponseLeavesTheRequestListUntouched)
{
    // This reuses only the invalid set areas, now as get responses. A failing decode must leave
    // the request's value at "old".
    for (const AreaCase& c : kSetAreas) {
        if (c.valid)
            continue;
        SCOPED_TRACE(c.name);
        AttributeList request = listOf({{{10, 1}, "old"}});
        WireMessage response;
        response.opcode = vexo::kGetResponse;
        response.rawArea = c.area;
        EXPECT_FALSE(vexo::decodeResponseInto(response.encode(), request));
        EXPECT_EQ(request.attributes[0].value, testsupport::bytesOf("old"));
    }
}

TEST(DatagramDecoding, StatusForEachResultCode)
{
    // Result codes 0 to 3 map to statuses 0, 5, 2 and 6, and codes 4, 9 and 15 all give 7.
    const std::pair<std::uint8_t, std::uint8_t> table[] = {{0, 0}, {1, 5}, {2, 2}, {3, 6}, {4, 7}, {9, 7}, {15, 7}};
    for (const auto& [resultCode, status] : table)
        EXPECT_EQ(vexo::statusForResultCode(resultCode), status) << "result code " << int(resultCode);
}

}  // namespace
