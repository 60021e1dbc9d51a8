#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The attributes of groups 10, 11 and 12 that the router knows, with their factory values.
enum class Access {
    ReadWrite,
    ReadOnly,  // a state the router reports; a set of it is refused
    Command,   // a word that makes the router act; reads as empty
};

// Which values a set may give an attribute; anything else is refused.
enum class ValueRule {
    AnyText,
    Flag,            // "0" or "1"
    Save,            // "save"
    Restart,         // "restart"
    WanAddressing,   // "0" static, "1" dynamic
    PppKind,         // "0" PPPoE, "1" PPTP, "2" L2TP
    SecurityKind,    // "0" none or WEP, "4" WPA-PSK, "6" WPA2-PSK
    Number,          // decimal digits
};

struct CatalogueEntry {
    std::string_view id;
    Access access;
    ValueRule rule;
    std::string_view factoryValue;
};

const std::vector<CatalogueEntry>& attributeCatalogue();

// The entry for an ID text, or null when the router does not know it.
const CatalogueEntry* findCatalogueEntry(std::string_view id);

// The attribute group of an ID text: its first number.
unsigned attributeGroup(std::string_view id);

bool valueAllowed(ValueRule rule, std::string_view value);
