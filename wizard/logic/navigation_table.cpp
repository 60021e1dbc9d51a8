/*
 * Maps a page number and the settings to the page to go to next or back to. kStay keeps the
 * current page, and kNeighbour is returned for pages without a rule of their own. Only
 * nextFromConnectionType writes the settings (wanType for the VPN choice); next reads wanType on
 * page 10 and hasWireless through nextFromWanPage.
 */
#include "logic/navigation_table.h"

#include <array>

namespace navigation {

int nextFromConnectionType(Connection choice, WizardSettings& settings)
{
    switch (choice) {
    case Connection::Dynamic:
        return settings.hasWireless() ? 16 : 17;
    case Connection::Static:
        return 11;
    case Connection::Pppoe:
        return 12;
    case Connection::Vpn:
        // wanType is written as soon as the choice is made, before any page reads it.
        settings.wanType = 5;
        return 13;
    case Connection::None:
        break;
    }
    // No connection chosen leads to page 10.
    return 10;
}

int nextFromWanPage(bool entriesValid, const WizardSettings& settings)
{
    if (!entriesValid)
        return kStay;
    return settings.hasWireless() ? 16 : 17;
}

// True from page 1 to the one before the last page; page 0 and the last page have no next.
bool hasNext(int page) { return page > 0 && page < kPageCount - 1; }

int next(int page, const WizardSettings& settings)
{
    switch (page) {
    case 3:
        return 7;
    case 6:
        return 17;
    case 10:
        // wanType 6 leads to page 14, 7 to page 15, and any other value to page 13.
        return settings.wanType == 6 ? 14 : settings.wanType == 7 ? 15 : 13;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return nextFromWanPage(true, settings);
    case 16:
        return 6;
    default:
        return kNeighbour;
    }
}

int back(int page, const WizardSettings& settings)
{
    switch (page) {
    case 6:
        return 16;
    case 7:
    case 8:
    case 9:
        // Page 8 goes back to 7, while pages 7 and 9 go back to 3.
        return page == 8 ? 7 : 3;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return 9;
    case 17:
        return 16;
    case 18:
        return settings.hasWireless() ? 6 : 9;
    default:
        return kNeighbour;
    }
}

// Page 3 gives 132.
int templateId(int page) { return 129 + page; }

const char* backgroundKey(int page)
{
    // Pages 4, 5 and 10 have no key; 11 and 12 share one, as do 13 to 15.
    static constexpr std::array<const char*, kPageCount> kKeys{
        "START",  "PAGE01", "PAGE02",  "PAGE03", "",       "",       "PAGE09A",       "PAGE04",        "PAGE05",        "PAGE06A",
        "",       "PAGE07", "PAGE07",  "PAGEWAN_OTHER", "PAGEWAN_OTHER", "PAGEWAN_OTHER", "PAGE08", "PAGE10", "PAGE11", "PAGE12"};
    // A page outside the table gives an empty key.
    return page >= 0 && page < kPageCount ? kKeys[static_cast<std::size_t>(page)] : "";
}

}  // namespace navigation
