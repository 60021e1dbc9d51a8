/*
 * Exercises the C attribute-list API only through its public functions. Each test builds a list
 * inside a List guard and changes it with head and tail inserts, removals, and prefix-matched
 * removes and sets. It then reads the list back through contents, which walks it with
 * VEXO_WalkThroughAttributeList into ordered (ID, value) pairs, so every check on order, copying
 * and empty values depends on that walk. A list returned by VEXO_DuplicateResponse is not guarded
 * and is released by hand. The last test passes null handles and inconsistent length/pointer pairs
 * to the list functions and expects 0 or null back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vexo.h"

namespace {

using Pair = std::pair<std::string, std::string>;

const unsigned char kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Owns a list for the length of a test.
struct List {
    // The handle is allocated in the default member initializer, so declaring a List is enough.
    // Copying a List would leave two guards releasing one handle, so each List stays a single
    // local.
    AttributeList* handle = VEXO_AllocAttributeList(2, kMac);
    ~List() { VEXO_ReleaseAttributeList(handle); }
    // The implicit conversion lets a List go straight into any call that takes an AttributeList*,
    // as in append(list, ...).
    operator AttributeList*() const { return handle; }
};

// The pointer views the string's own bytes and is valid only while s lives; the first test shows
// the list copies what it keeps.
const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The casts narrow the lengths, so an ID over 255 bytes or a value over 65535 would wrap. Every
// call here stays inside those ranges; the largest value is 40000 bytes. The result is 1 when the
// attribute was added and 0 when it was refused.
int append(AttributeList* list, const std::string& id, const std::string& value)
{
    return VEXO_InsertAttributeAtTail(list, static_cast<unsigned char>(id.size()), bytes(id),
                                      static_cast<unsigned short>(value.size()), bytes(value));
}

// &out goes in as the user pointer and the visitor casts it back, so the pairs come out in walk
// order, head first.
std::vector<Pair> contents(AttributeList* list)
{
    std::vector<Pair> out;
    VEXO_WalkThroughAttributeList(
        list,
        [](void* user, AttributeList*, int idLength, const unsigned char* id, int valueLength,
           const unsigned char* value) {
            static_cast<std::vector<Pair>*>(user)->emplace_back(
                std::string(reinterpret_cast<const char*>(id), static_cast<std::size_t>(idLength)),
                std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueLength)));
            // Every visitor in these tests returns 0, and the expected results show each one sees
            // every attribute.
            return 0;
        },
        &out);
    return out;
}

TEST(AttributeList, KeepsInsertionOrderAndOwnsCopies)
{
    List list;
    std::string id = "\x0B\x01\x04";
    std::string value = "192.0.2.7";
    ASSERT_EQ(append(list, id, value), 1);
    id[0] = 'X';  // the list never keeps the caller's buffers
    value[0] = 'X';
    // This head insert has an empty value and a null value pointer. It lands in front of the
    // earlier tail insert, so the expected order is head, first tail, second tail.
    ASSERT_EQ(VEXO_InsertAttributeAtHead(list, 1, bytes("\x01"), 0, nullptr), 1);
    ASSERT_EQ(append(list, "", ""), 1);  // empty ID and value are attributes like any other

    EXPECT_EQ(contents(list), (std::vector<Pair>{{"\x01", ""}, {"\x0B\x01\x04", "192.0.2.7"}, {"", ""}}));
    // A null visitor still walks the list. The walk returns the attribute count, 3 here, which is
    // how other tests count entries.
    EXPECT_EQ(VEXO_WalkThroughAttributeList(list, nullptr, nullptr), 3);
}

TEST(AttributeList, RemovalAtEitherEndKeepsTheRestInOrder)
{
    List list;
    // The results of these appends are not checked; the later removals and contents prove all four
    // went in.
    for (const char* id : {"a", "b", "c", "d"})
        append(list, id, "");
    EXPECT_EQ(VEXO_RemoveAttributeFromHead(list), 1);
    // Removing the head and then the tail of a, b, c, d leaves b, c in their original order.
    EXPECT_EQ(VEXO_RemoveAttributeFromTail(list), 1);
    EXPECT_EQ(contents(list), (std::vector<Pair>{{"b", ""}, {"c", ""}}));
    EXPECT_EQ(VEXO_RemoveAttributeFromHead(list), 1);
    EXPECT_EQ(VEXO_RemoveAttributeFromHead(list), 1);
    // Once the list is empty, removal at either end returns 0 and leaves the list usable.
    EXPECT_EQ(VEXO_RemoveAttributeFromHead(list), 0);
    EXPECT_EQ(VEXO_RemoveAttributeFromTail(list), 0);
    EXPECT_EQ(append(list, "e", "1"), 1);  // an emptied list takes attributes again
    EXPECT_EQ(contents(list), (std::vector<Pair>{{"e", "1"}}));
}

// A given ID matches every stored ID that begins with it.
TEST(AttributeList, PrefixMatchingForRemoveAndSet)
{
    struct Case {
        const char* name;
        std::string id;
        bool remove;
        int result;
        std::vector<Pair> after;
    };
    // Every case starts from the same three attributes, and the second stored ID begins with the
    // third. A remove takes only the first stored match: for the two-byte prefix that is the
    // second attribute, so the third survives. A set replaces every match. An ID longer than the
    // stored one is not a match, and neither is an ID matching nothing.
    const std::vector<Case> cases = {
        {"remove by empty ID takes the first", "", true, 1, {{"\x0C\x03\x02", "b"}, {"\x0C\x03", "c"}}},
        {"remove by prefix takes the first match", "\x0C\x03", true, 1, {{"\x0B\x01", "a"}, {"\x0C\x03", "c"}}},
        {"remove by exact longer ID", "\x0C\x03\x02", true, 1, {{"\x0B\x01", "a"}, {"\x0C\x03", "c"}}},
        {"remove without match", "\x0C\x04", true, 0, {{"\x0B\x01", "a"}, {"\x0C\x03\x02", "b"}, {"\x0C\x03", "c"}}},
        {"remove with ID longer than stored", "\x0B\x01\x09", true, 0,
         {{"\x0B\x01", "a"}, {"\x0C\x03\x02", "b"}, {"\x0C\x03", "c"}}},
        {"set by prefix sets every match", "\x0C\x03", false, 1, {{"\x0B\x01", "a"}, {"\x0C\x03\x02", "new"}, {"\x0C\x03", "new"}}},
        {"set by empty ID sets all", "", false, 1, {{"\x0B\x01", "new"}, {"\x0C\x03\x02", "new"}, {"\x0C\x03", "new"}}},
        {"set without match", "\x0D", false, 0, {{"\x0B\x01", "a"}, {"\x0C\x03\x02", "b"}, {"\x0C\x03", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh list, so one case's removal or set never carries into the next.
        List list;
        append(list, "\x0B\x01", "a");
        append(list, "\x0C\x03\x02", "b");
        append(list, "\x0C\x03", "c");
        // Every ID in the table is at most three bytes, so the narrowing is exact.
        const auto idLength = static_cast<unsigned char>(c.id.size());
        // The set value is the three bytes of "new". Either call returns 1 when at least one
        // attribute matched and 0 otherwise.
        const int result = c.remove ? VEXO_RemoveAttributeByID(list, idLength, bytes(c.id))
                                    : VEXO_SetAttributeValueByID(list, idLength, bytes(c.id), 3, bytes("new"));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(contents(list), c.after);
    }
}

TEST(AttributeList, HeaderValuesAndDuplicateResponse)
{
    List list;
    // A freshly allocated list reports 0 for both the response code and the authorized flag.
    EXPECT_EQ(VEXO_GetResponseCode(list), 0);
    EXPECT_EQ(VEXO_GetAuthorized(list), 0);
    append(list, "\x01\x00\x05", "TRX-510");
    const unsigned char other[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    // The list gains an attribute and a new MAC before being duplicated, so the checks below show
    // what the duplicate does not inherit.
    VEXO_SetMacAddr2AttributeList(list, other);

    // Even with a null first argument a new list comes back. It has none of the source's
    // attributes and zero header values, and the caller owns and releases it.
    AttributeList* response = VEXO_DuplicateResponse(nullptr, list);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(VEXO_WalkThroughAttributeList(response, nullptr, nullptr), 0);
    EXPECT_EQ(VEXO_GetResponseCode(response), 0);
    EXPECT_EQ(VEXO_GetAuthorized(response), 0);
    VEXO_ReleaseAttributeList(response);
}

TEST(AttributeList, ValueLengthReachesVisitorsAsSigned16Bits)
{
    List list;
    const std::string big(40000, 'x');
    ASSERT_EQ(append(list, "\x01", big), 1);
    int seen = 0;
    VEXO_WalkThroughAttributeList(
        list,
        [](void* user, AttributeList*, int, const unsigned char*, int valueLength, const unsigned char*) {
            *static_cast<int*>(user) = valueLength;
            return 0;
        },
        &seen);
    // The visitor's int gets the stored length as a signed 16-bit value, so 40000 arrives as 40000
    // - 65536 = -25536. Any value longer than 32767 bytes reaches visitors as a negative length.
    EXPECT_EQ(seen, 40000 - 65536);
}

// An empty value that no response returned reaches visitors as a null pointer (what a get's
// caller reads as "left out of the answer"); a caller's own empty value stays so.
TEST(AttributeList, EmptyValuesOfTheCallerHaveNoPointer)
{
    List list;
    // This empty value was inserted through a real pointer to an empty string, yet the walk hands
    // it over as null.
    append(list, "\x0B\x01\x01", "");
    append(list, "\x0B\x01\x02", "x");
    std::vector<bool> pointers;
    auto record = [](void* user, AttributeList*, int, const unsigned char*, int, const unsigned char* value) {
        static_cast<std::vector<bool>*>(user)->push_back(value != nullptr);
        return 0;
    };
    VEXO_WalkThroughAttributeList(list, record, &pointers);
    EXPECT_EQ(pointers, (std::vector<bool>{false, true}));

    const std::string id = "\x0B\x01\x02";
    // Setting length 0 with a null pointer empties the second value, and from then on it also
    // walks as null.
    ASSERT_EQ(VEXO_SetAttributeValueByID(list, 3, bytes(id), 0, nullptr), 1);
    pointers.clear();
    VEXO_WalkThroughAttributeList(list, record, &pointers);
    EXPECT_EQ(pointers, (std::vector<bool>{false, false}));
}

TEST(AttributeList, NullHandlesAndPointersDoNothing)
{
    EXPECT_EQ(VEXO_InsertAttributeAtTail(nullptr, 1, bytes("a"), 0, nullptr), 0);
    EXPECT_EQ(VEXO_InsertAttributeAtHead(nullptr, 1, bytes("a"), 0, nullptr), 0);
    EXPECT_EQ(VEXO_RemoveAttributeFromHead(nullptr), 0);
    EXPECT_EQ(VEXO_RemoveAttributeFromTail(nullptr), 0);
    EXPECT_EQ(VEXO_RemoveAttributeByID(nullptr, 0, nullptr), 0);
    EXPECT_EQ(VEXO_SetAttributeValueByID(nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(VEXO_WalkThroughAttributeList(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VEXO_GetResponseCode(nullptr), 0);
    EXPECT_EQ(VEXO_GetAuthorized(nullptr), 0);
    EXPECT_EQ(VEXO_DuplicateResponse(nullptr, nullptr), nullptr);
    // These calls return nothing, so the test passes as long as they return on a null handle.
    VEXO_SetMacAddr2AttributeList(nullptr, kMac);
    VEXO_ReleaseAttributeList(nullptr);

    // A length without bytes behind it is refused rather than read.
    List list;
    // An ID length of 3 with a null ID pointer is refused.
    EXPECT_EQ(VEXO_InsertAttributeAtTail(list, 3, nullptr, 0, nullptr), 0);
    // A value length of 4 with a null value pointer is refused, whereas length 0 with null is
    // accepted, as the earlier tests show.
    EXPECT_EQ(VEXO_InsertAttributeAtTail(list, 1, bytes("a"), 4, nullptr), 0);
    // A count of 0 shows neither refused insert left a partial attribute behind.
    EXPECT_EQ(VEXO_WalkThroughAttributeList(list, nullptr, nullptr), 0);
}

}  // namespace
