#pragma once

#include "app/wizard_page.h"

// A page whose own work comes later: its template, its background and the transitions of the
// navigation table, so that the frame and the other pages can use it already.
class CPendingPage : public CWizardPage {
    Q_OBJECT
public:
    using CWizardPage::CWizardPage;
    int OnLeaveNext() override;
    int OnLeaveBack() override;

protected:
    void OnInitDialog() override;

private:
    void leaving();
};
