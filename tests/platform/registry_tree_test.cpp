/*
 * Checks RegistryTree on its own and the machine text writer. The tests cover how subkeys sort and
 * values keep their order, and how every value type survives a round trip through JSON. They also
 * cover which malformed JSON trees are refused and how deep keys may nest. Finally, they check
 * that machineText and a reused MachineTextWriter produce exactly the JSON library's layout for
 * each built profile and for a machine full of awkward names and values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/machine_builder.h"
#include "sim/machine_state.h"
#include "sim/registry_tree.h"
#include "temp_machine.h"

using platform::RegistryValue;
using platform::sim::RegistryTree;

namespace {

// find is dereferenced without a check, so path must already exist in tree.
std::vector<std::string> subkeyNames(const RegistryTree& tree, const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& key : tree.find(path)->subkeys())
        names.push_back(key.name());
    return names;
}

}  // namespace

TEST(RegistryTree, SubkeysSortWithoutCaseAndValuesKeepCreationOrder)
{
    RegistryTree tree;
    // Names sort without case and digits come before letters, so "0007" and "0010" lead and "beta"
    // falls between "Alpha" and "Delta".
    for (const char* name : {"beta", "Alpha", "0007", "gamma", "0010", "Delta"})
        tree.findOrCreate(std::string("SYSTEM\\Enum\\") + name);
    EXPECT_EQ(subkeyNames(tree, "SYSTEM\\Enum"),
              (std::vector<std::string>{"0007", "0010", "Alpha", "beta", "Delta", "gamma"}));

    tree.set("SYSTEM\\Enum\\beta", RegistryValue::text("Zeta", "z"));
    tree.set("SYSTEM\\Enum\\beta", RegistryValue::text("Class", "Net"));
    // Path and value name both match ignoring case, so this replaces the Class value in place: the
    // count stays two, the order stays and only the data changes.
    tree.set("system\\ENUM\\Beta", RegistryValue::text("class", "Display"));  // same key, same value
    const auto* key = tree.find("SYSTEM\\enum\\BETA");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values().size(), 2u);
    EXPECT_EQ(key->values()[0].name, "Zeta");
    EXPECT_EQ(key->values()[1].name, "Class");  // keeps the spelling it was made with
    EXPECT_EQ(key->values()[1].asText(), "Display");
    EXPECT_EQ(tree.find("SYSTEM\\Enum\\missing"), nullptr);
}

TEST(RegistryTree, EveryValueTypeSurvivesTheFileExactly)
{
    RegistryTree tree;
    const std::string key = "SOFTWARE\\Test";
    // The raw entries cover data no helper makes: text without its terminator, text with a NUL
    // inside, an unknown type number, bytes that are not UTF-8, and a DWORD of only two bytes.
    const std::vector<RegistryValue> values{
        RegistryValue::text("Text", "caf\xc3\xa9"),
        RegistryValue::text("Expand", "%SystemRoot%\\x", platform::kRegExpandSz),
        RegistryValue::text("Link", "\\Registry\\Machine\\X", platform::kRegLink),
        RegistryValue::dword("Number", 0xFFFFFFFEu),
        RegistryValue::multiText("Lines", {"a", "b c", ""}),  // an empty string inside a list cannot be kept
        RegistryValue::multiText("NoLines", {}),
        RegistryValue::binary("Blob", {0x46, 0, 0, 0, 0xFF}),
        {"Unterminated", platform::kRegSz, {'a', 'b'}},
        {"EmbeddedNul", platform::kRegSz, {'a', 0, 'b', 0}},
        {"OddType", 11, {1, 2, 3}},
        {"CodePageText", platform::kRegSz, {'c', 'a', 'f', 0xE9, 0}},
        {"CodePageLines", platform::kRegMultiSz, {'a', 0, 0xFC, 0, 0}},
        {"ShortDword", platform::kRegDword, {1, 2}},
    };
    for (const auto& value : values)
        tree.set(key, value);

    // The copy must equal the tree, raw bytes included, while the readers below see each value
    // only as its type allows.
    const RegistryTree copy = nlohmann::json::parse(nlohmann::json(tree).dump()).get<RegistryTree>();
    EXPECT_TRUE(copy == tree);
    EXPECT_EQ(copy.get(key, "Unterminated")->data, (std::vector<std::uint8_t>{'a', 'b'}));
    // Text ends at the first NUL, so "EmbeddedNul" reads as "a".
    EXPECT_EQ(copy.get(key, "EmbeddedNul")->asText(), "a");
    EXPECT_EQ(copy.get(key, "Number")->asDword(), 0xFFFFFFFEu);
    EXPECT_EQ(copy.get(key, "Lines")->asMultiText(), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(copy.get(key, "NoLines")->asMultiText(), std::vector<std::string>{});
    // Two bytes are too few for a DWORD, and a binary value has no text form, so both reads give
    // nullopt.
    EXPECT_EQ(copy.get(key, "ShortDword")->asDword(), std::nullopt);
    EXPECT_EQ(copy.get(key, "Blob")->asText(), std::nullopt);
}

TEST(RegistryTree, MalformedTreesAreRefused)
{
    // Rejected inputs include an unknown type name, hex of odd length, hex with other characters,
    // REG_SZ without text, and two values whose names differ only in case. Also rejected are two
    // keys whose names differ only in case, a key name containing a backslash, and a key that is
    // not an object.
    const char* cases[] = {
        R"({"values":[{"name":"x","type":"REG_NOPE","text":"a"}]})",
        R"({"values":[{"name":"x","type":"REG_BINARY","hex":"abc"}]})",
        R"({"values":[{"name":"x","type":"REG_BINARY","hex":"zz"}]})",
        R"({"values":[{"name":"x","type":"REG_SZ"}]})",
        R"({"values":[{"name":"x","type":"REG_SZ","text":"a"},{"name":"X","type":"REG_SZ","text":"b"}]})",
        R"({"keys":{"a":{},"A":{}}})",
        R"({"keys":{"a\\b":{}}})",
        R"({"keys":{"a":[]}})",
    };
    for (const char* text : cases)
        EXPECT_ANY_THROW(nlohmann::json::parse(text).get<RegistryTree>()) << text;

    // Keys within keys as deep as the host's registry goes, and no deeper: a file nested far
    // deeper is refused, not read until the stack runs out.
    auto nested = [](int depth) {
        // Opens depth nested objects, each with one key named k, puts an empty tree at the bottom
        // and closes every level with two braces.
        std::string text;
        for (int k = 0; k < depth; ++k)
            text += R"({"keys":{"k":)";
        text += "{}";
        for (int k = 0; k < depth; ++k)
            text += "}}";
        return nlohmann::json::parse(text);
    };
    // 512 levels load, while 513 and 100000 both throw invalid_argument.
    EXPECT_NO_THROW(nested(512).get<RegistryTree>());
    EXPECT_THROW(nested(513).get<RegistryTree>(), std::invalid_argument);
    EXPECT_THROW(nested(100000).get<RegistryTree>(), std::invalid_argument);
}

TEST(MachineFile, WrittenTextIsTheJsonLibrarysOwnLayout)
{
    // The file is written without building JSON first; it must read the same as the library writes it.
    std::vector<platform::sim::MachineState> machines;
    for (const char* name : {"xp", "vista", "2000", "98"})
        machines.push_back(platform::sim::buildMachine(profile(name)));
    // The odd machine adds key names that test ordering and quoting, and text with quotes, control
    // bytes and multi-byte characters. It also adds a value name and a host name containing a byte
    // that is not valid UTF-8.
    platform::sim::MachineState odd = machines.front();
    for (const char* key : {"Software\\b", "Software\\A", "Software\\_x", "Software\\Z", "Software\\a b\\\"q\"", "Empty"})
        odd.currentUser.findOrCreate(key);
    const std::string path = "Software\\Values";
    for (const auto& value : std::vector<RegistryValue>{
             RegistryValue::text("Quotes", "say \"hi\" \\ back\\slash\t\r\n\b\f"),
             RegistryValue::text("Control", std::string("a\x01\x1f\x7f", 4)),
             RegistryValue::text("Unicode", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
             RegistryValue::text("Bad\xff", "x"),
             {"CodePageText", platform::kRegSz, {'c', 'a', 'f', 0xE9, 0}},
             RegistryValue::text("", "default value"),
             RegistryValue::dword("Number", 4294967295u),
             RegistryValue::multiText("Lines", {"one", "t\"wo", "caf\xc3\xa9"}),
             RegistryValue::multiText("NoLines", {}),
             RegistryValue::binary("Blob", {0, 1, 0xAB, 0xFF}),
             RegistryValue::binary("NoBytes", {}),
             {"OddType", 11, {1, 2, 3}},
         })
        odd.currentUser.set(path, value);
    odd.network.hostName = "PC-\xff";
    machines.push_back(odd);

    // One writer for all, as a program writes one machine after another: what it keeps of one
    // must not leak into the next.
    platform::sim::MachineTextWriter writer;
    for (const auto& machine : machines) {
        // One-space indent, no ASCII escaping, invalid UTF-8 replaced and a final newline: this is
        // the layout machineText must match byte for byte.
        const std::string expected =
            nlohmann::json(machine).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        EXPECT_EQ(platform::sim::machineText(machine), expected);
        // The shared writer must give the same text as a fresh call for each machine in turn.
        EXPECT_EQ(writer.text(machine), expected);
    }
}
