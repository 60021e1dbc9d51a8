#pragma once

#include <QString>

#include <cstdint>
#include <span>

// The two-letter code that names a language folder and a section of ostsetup.MLS; any
// identifier without a row gives "US".
QString languageCodeFor(std::uint16_t languageId);

struct LanguageListEntry {
    const char* name;
    std::uint16_t languageId;
};

// The frame's language list, in the order it shows them.
std::span<const LanguageListEntry> languageList();

// The position of the first entry with that identifier, 0 when there is none.
int languageListPosition(std::uint16_t languageId);
