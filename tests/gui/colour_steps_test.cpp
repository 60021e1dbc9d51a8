/*
 * Checks lighten, darken and halfway one channel at a time.
 */
#include <gtest/gtest.h>

#include "controls/colour_steps.h"

TEST(ColourSteps, EachChannelMovesOnItsOwn)
{
    using namespace colour_steps;
    QColor c(0, 122, 173);
    const QColor expected[] = {{21, 143, 194}, {42, 164, 215}, {63, 185, 236}, {84, 206, 236}};
    for (const auto& e : expected) {
        c = lighten(c);
        EXPECT_EQ(c, e);
    }
    // A channel moves by 21 only while it stays within 0..255: red 250 stays, blue 234 reaches
    // 255. Halfway gives 127 from 0 to 255 but 128 from 255 to 0.
    EXPECT_EQ(lighten(lighten(lighten(QColor(250, 10, 234)))), QColor(250, 73, 255));
    EXPECT_EQ(lighten(QColor(234, 235, 255)), QColor(255, 235, 255));
    EXPECT_EQ(darken(QColor(0, 122, 173)), QColor(0, 101, 152));
    EXPECT_EQ(darken(QColor(20, 21, 22)), QColor(20, 0, 1));
    EXPECT_EQ(halfway(QColor(160, 160, 160), QColor(0, 0, 0)), QColor(80, 80, 80));
    EXPECT_EQ(halfway(QColor(0, 10, 255), QColor(255, 0, 0)), QColor(127, 5, 128));
}
