#pragma once

#include "app/wizard_page.h"

// Indices 1 to 3: pictures that prepare the user; Next on 3 goes on to the detection page.
class CIntroPage : public CWizardPage {
    Q_OBJECT
public:
    using CWizardPage::CWizardPage;
    int OnLeaveNext() override;
};

// Indices 4 and 5: never reached by the buttons.
class CEmptyPage : public CWizardPage {
    Q_OBJECT
public:
    using CWizardPage::CWizardPage;
};
