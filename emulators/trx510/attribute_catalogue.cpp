/*
 * Holds the router's table of known attribute IDs and answers lookups against it; each entry has
 * its access kind, the rule a set value must pass and its factory value. findCatalogueEntry
 * searches the table linearly by exact ID text. attributeGroup reads the leading decimal number of
 * an ID. valueAllowed checks a value text against a ValueRule. The table is a function-local
 * static built on the first call to attributeCatalogue, so the string_views and entry pointers
 * handed out stay valid until the program ends.
 */
#include "attribute_catalogue.h"

#include <algorithm>

namespace {

using enum Access;
using enum ValueRule;

}  // namespace

const std::vector<CatalogueEntry>& attributeCatalogue()
{
    // The connection states, the WAN link and the detection code are computed by the router's
    // WAN model; the values here only stand for their type.
    static const std::vector<CatalogueEntry> catalogue = {
        {"10.1.1", Command, Restart, ""},
        {"10.1.2", ReadOnly, Number, "50"},
        {"10.1.3", Command, Save, ""},
        {"11.0.1", ReadOnly, AnyText, "2"},
        {"11.0.2", ReadOnly, Flag, "1"},
        {"11.1.1", ReadWrite, AnyText, "TRX510"},
        {"11.1.2", ReadOnly, AnyText, "1"},
        {"11.1.3", ReadWrite, WanAddressing, "1"},
        {"11.1.4", ReadWrite, AnyText, "0.0.0.0"},
        {"11.1.5", ReadWrite, AnyText, "0.0.0.0"},
        {"11.1.6", ReadWrite, AnyText, "0.0.0.0"},
        {"11.1.7", ReadWrite, AnyText, ""},
        {"11.1.8", ReadWrite, AnyText, ""},
        {"11.1.10", ReadWrite, AnyText, ""},
        {"11.1.11", ReadWrite, Flag, "0"},
        {"11.1.12.1", ReadWrite, Flag, "0"},
        {"11.1.12.2.1", ReadWrite, AnyText, ""},
        {"11.1.12.2.2", ReadWrite, AnyText, ""},
        {"11.1.12.2.3", ReadWrite, AnyText, "sm-server"},
        {"11.1.12.2.4", ReadWrite, Flag, "0"},
        {"11.2.2", ReadOnly, AnyText, "1"},
        {"11.2.4", ReadWrite, AnyText, ""},
        {"11.2.5", ReadWrite, AnyText, ""},
        {"11.2.12.1", ReadWrite, Flag, "0"},
        {"11.2.12.5", ReadWrite, AnyText, ""},
        {"11.2.13.1", ReadWrite, Flag, "0"},
        {"11.2.13.5", ReadWrite, AnyText, ""},
        {"11.2.14", ReadWrite, PppKind, "0"},
        {"11.2.16", ReadWrite, AnyText, ""},
        {"11.2.17", ReadWrite, Flag, "0"},
        {"12.3.1.5", ReadWrite, AnyText, "Tarvex"},
        {"12.3.1.7", ReadWrite, Number, "6"},
        {"12.3.1.9", ReadWrite, Flag, "1"},
        {"12.3.2.1", ReadWrite, SecurityKind, "0"},
        {"12.3.2.2.1", ReadWrite, Flag, "0"},
        {"12.3.2.2.2", ReadWrite, Flag, "1"},
        {"12.3.2.2.3", ReadWrite, Flag, "0"},
        {"12.3.2.2.4", ReadWrite, Number, "64"},
        {"12.3.2.2.5", ReadWrite, AnyText, ""},
        {"12.3.2.4.1", ReadWrite, Flag, "0"},
        {"12.3.2.4.2", ReadWrite, AnyText, ""},
    };
    return catalogue;
}

const CatalogueEntry* findCatalogueEntry(std::string_view id)
{
    const auto& catalogue = attributeCatalogue();
    // The comparison is on the whole text, so "11.1.1" does not match "11.1.10"; the first
    // matching entry is the one returned.
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [id](const CatalogueEntry& entry) { return entry.id == id; });
    return it == catalogue.end() ? nullptr : &*it;
}

unsigned attributeGroup(std::string_view id)
{
    unsigned group = 0;
    for (const char c : id) {
        // The group > 255 test stops accumulating once the value passes 255, so a long digit run
        // cannot overflow. For example, "2560" reaches 256 after three digits and then stops,
        // giving 256.
        if (c < '0' || c > '9' || group > 255)
            break;
        group = group * 10 + static_cast<unsigned>(c - '0');
    }
    return group;
}

bool valueAllowed(ValueRule rule, std::string_view value)
{
    switch (rule) {
    case AnyText:
        return true;
    case Flag:
        return value == "0" || value == "1";
    case Save:
        return value == "save";
    case Restart:
        return value == "restart";
    case WanAddressing:
        return value == "0" || value == "1";
    case PppKind:
        return value == "0" || value == "1" || value == "2";
    case SecurityKind:
        return value == "0" || value == "4" || value == "6";
    case Number:
        // At most nine digits keeps the number below 10^9, inside a 32-bit unsigned; an empty
        // value is refused.
        return !value.empty() && value.size() <= 9 &&
               std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    // Reached only for a rule value outside the listed enumerators.
    return false;
}
