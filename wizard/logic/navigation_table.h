#pragma once

#include "logic/wizard_settings.h"

// Where Next and Back lead from each page: a page index, kNeighbour for the next or previous
// index, kStay to keep the page. Pages whose choice depends on their own entries take it as input.
namespace navigation {

inline constexpr int kPageCount = 20;
inline constexpr int kNeighbour = -1;
inline constexpr int kStay = -2;

enum class Connection { None, Dynamic, Static, Pppoe, Vpn };

int next(int page, const WizardSettings& settings);
int back(int page, const WizardSettings& settings);

// Page 9: the connection the user picked. Picking PPTP, L2TP or BigPond sets WAN type 5.
int nextFromConnectionType(Connection choice, WizardSettings& settings);

// Pages 11 to 15 once their entries were checked.
int nextFromWanPage(bool entriesValid, const WizardSettings& settings);

// Pages that lead on with the frame's Next (all but the start and the finish page).
bool hasNext(int page);

// The template and background key of each page index.
int templateId(int page);
const char* backgroundKey(int page);

}  // namespace navigation
