#pragma once

#include "app/wizard_page.h"

// A page without its own work: its template, its background and the transitions of the
// navigation table. Tests put it where a page would talk to a router or check its entries.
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
