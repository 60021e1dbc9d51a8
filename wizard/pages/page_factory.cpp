#include "pages/page_factory.h"

#include "pages/finish_page.h"
#include "pages/intro_page.h"
#include "pages/pending_page.h"
#include "pages/start_page.h"

CWizardPage* createWizardPage(CWizardDlg& frame, int index)
{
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
    case 19:
        return new CFinishPage(frame);
    default:
        return new CPendingPage(frame, index);
    }
}
