#pragma once

#include <QString>

// Cuts a text that is wider than its label into pieces of n characters joined by line feeds,
// n = length x labelWidth / textWidth - 1. A label too narrow for even one character gets one
// character a line, so the cut always makes progress.
QString wrapByCharacterCount(const QString& text, int labelWidth, int textWidth);
