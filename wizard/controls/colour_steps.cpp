/*
 * Moves each channel of a colour by kStep without wrapping: lighten leaves 240 at 240 and turns
 * 234 into 255; halfway rounds toward from, so 10 and 3 give 7.
 */
#include "controls/colour_steps.h"

namespace colour_steps {

namespace {
int up(int channel) { return channel + kStep >= 256 ? channel : channel + kStep; }
int down(int channel) { return channel < kStep ? channel : channel - kStep; }
}  // namespace

QColor lighten(const QColor& c) { return QColor(up(c.red()), up(c.green()), up(c.blue())); }

QColor darken(const QColor& c) { return QColor(down(c.red()), down(c.green()), down(c.blue())); }

QColor halfway(const QColor& from, const QColor& to)
{
    auto mid = [](int a, int b) { return (a + (b - a) / 2) & 0xFF; };
    return QColor(mid(from.red(), to.red()), mid(from.green(), to.green()), mid(from.blue(), to.blue()));
}

}  // namespace colour_steps
