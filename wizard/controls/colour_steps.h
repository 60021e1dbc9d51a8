#pragma once

#include <QColor>

// The bar's shades: each 8-bit channel moves by 21 on its own and stays where it cannot move.
namespace colour_steps {

inline constexpr int kStep = 21;

QColor lighten(const QColor& colour);
QColor darken(const QColor& colour);
QColor halfway(const QColor& from, const QColor& to);

}  // namespace colour_steps
