/*
 * Maps a page index to a newly allocated page object. Indices 0 to 19 each get a dedicated class,
 * and one class may serve several indices. Any other index gets the generic CPendingPage with that
 * index, so every int yields a page.
 */
#include "pages/page_factory.h"

#include "pages/account_pages.h"
#include "pages/connection_type_page.h"
#include "pages/detection_page.h"
#include "pages/finish_page.h"
#include "pages/internet_check_page.h"
#include "pages/intro_page.h"
#include "pages/other_type_page.h"
#include "pages/pending_page.h"
#include "pages/save_page.h"
#include "pages/start_page.h"
#include "pages/static_ip_page.h"
#include "pages/wan_detection_page.h"
#include "pages/wireless_page.h"
#include "pages/wireless_summary_page.h"

CWizardPage* createWizardPage(CWizardDlg& frame, int index)
{
    // Classes that serve several indices are handed the index. For example, index 2 builds a
    // CIntroPage that knows it is index 2.
    switch (index) {
    case 0:
        return new CStartPage(frame);
    case 1:
    case 2:
    case 3:
        return new CIntroPage(frame, index);
    case 4:
    case 5:
        return new CEmptyPage(frame, index);
    case 6:
        return new CWirelessSummaryPage(frame);
    case 7:
        return new CDetectionPage(frame);
    case 8:
        return new CWanDetectionPage(frame);
    case 9:
        return new CConnectionTypePage(frame);
    case 10:
        return new COtherTypePage(frame);
    case 11:
        return new CStaticIpPage(frame);
    case 12:
        return new CPppoePage(frame);
    case 13:
        return new CPptpPage(frame);
    case 14:
        return new CL2tpPage(frame);
    case 15:
        return new CBigPondPage(frame);
    case 16:
        return new CWirelessPage(frame);
    case 17:
        return new CSavePage(frame);
    case 18:
        return new CInternetCheckPage(frame);
    case 19:
        return new CFinishPage(frame);
    // Every index outside 0 to 19, negative ones included, falls back to the page that only
    // follows the navigation table.
    default:
        return new CPendingPage(frame, index);
    }
}
