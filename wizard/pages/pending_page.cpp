#include "pages/pending_page.h"

#include <QComboBox>

#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "logic/navigation_table.h"

namespace {
constexpr int kConnectionChooserPicture = 175;
}

void CPendingPage::OnInitDialog()
{
    if (index() == 10)
        setBackgroundResource(kConnectionChooserPicture, QStringLiteral("JPG"));
    else
        CWizardPage::OnInitDialog();
}

void CPendingPage::leaving()
{
    // The PPTP, L2TP and BigPond pages share the frame's WAN-type list while the user is on them;
    // switching among them through the list keeps it.
    if (index() >= 13 && index() <= 15)
        frame().wanTypeList()->hide();
}

int CPendingPage::OnLeaveNext()
{
    leaving();
    return navigation::next(index(), app().wizardSettings);
}

int CPendingPage::OnLeaveBack()
{
    leaving();
    return navigation::back(index(), app().wizardSettings);
}
