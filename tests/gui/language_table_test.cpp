#include <gtest/gtest.h>

#include "logic/language_table.h"

TEST(LanguageTable, CodesOfLanguageIdentifiers)
{
    const std::pair<std::uint16_t, const char*> cases[] = {
        {1031, "DE"}, {1033, "US"}, {1034, "ES"}, {3082, "ES"}, {2052, "CN"}, {2070, "PT"}, {1043, "DU"},
        {1040, "IT"}, {1041, "US"} /* Japanese has no folder */, {2057, "US"}, {0, "US"},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(languageCodeFor(id).toStdString(), code) << id;
}

TEST(LanguageTable, ListOrderAndPositions)
{
    const auto list = languageList();
    ASSERT_EQ(list.size(), 18u);
    EXPECT_STREQ(list.front().name, "English");
    EXPECT_EQ(list[7].languageId, 1031);
    EXPECT_STREQ(list[7].name, "German");
    EXPECT_EQ(list.back().languageId, 1053);
    EXPECT_EQ(languageListPosition(1031), 7);
    EXPECT_EQ(languageListPosition(3082), 16);
    EXPECT_EQ(languageListPosition(1034), 0);  // only the modern Spanish sort is listed
    EXPECT_EQ(languageListPosition(2052), 0);
    // Every listed language other than English has a folder code of its own.
    for (const auto& entry : list.subspan(1))
        EXPECT_NE(languageCodeFor(entry.languageId), QStringLiteral("US")) << entry.name;
}
