/*
 * Holds two fixed tables, one from language identifier to folder code and the frame's language
 * list, and answers lookups by a linear scan that takes the first match.
 */
#include "logic/language_table.h"

#include <array>

namespace {

struct CodeRow {
    std::uint16_t languageId;
    const char* code;
};

// Two identifiers share "ES", and the list uses 3082. 1028 and 2052 have codes but no list row, so
// languageListPosition gives 0 for them.
constexpr std::array<CodeRow, 21> kCodes{{
    {1028, "TW"}, {1029, "CZ"}, {1030, "DK"}, {1031, "DE"}, {1032, "GK"}, {1033, "US"}, {1034, "ES"},
    {3082, "ES"}, {1035, "FI"}, {1036, "FR"}, {1038, "HU"}, {1043, "DU"}, {1044, "NO"}, {1045, "PO"},
    {1048, "RO"}, {1050, "CR"}, {1053, "SE"}, {1060, "SL"}, {2052, "CN"}, {2070, "PT"}, {1040, "IT"},
}};

// Row order is display order; languageList returns a view of this static array, valid for the
// whole run.
constexpr std::array<LanguageListEntry, 18> kList{{
    {"English", 1033}, {"Croatian", 1050}, {"Czech", 1029}, {"Danish", 1030}, {"Flemish", 1043},
    {"Finnish", 1035}, {"French", 1036}, {"German", 1031}, {"Greek", 1032}, {"Hungarian", 1038},
    {"Italian", 1040}, {"Norwegian", 1044}, {"Polish", 1045}, {"Romanian", 1048}, {"Portuguese", 2070},
    {"Slovenian", 1060}, {"Spanish", 3082}, {"Swedish", 1053},
}};

}  // namespace

QString languageCodeFor(std::uint16_t languageId)
{
    for (const auto& row : kCodes)
        if (row.languageId == languageId)
            return QString::fromLatin1(row.code);
    return QStringLiteral("US");
}

std::span<const LanguageListEntry> languageList() { return kList; }

int languageListPosition(std::uint16_t languageId)
{
    for (std::size_t i = 0; i < kList.size(); ++i)
        if (kList[i].languageId == languageId)
            return static_cast<int>(i);
    // 0 is also English's position, so an unknown identifier and English give the same result.
    return 0;
}
