#pragma once

class CWizardDlg;
class CWizardPage;

// The page object of each index, not yet created from its template.
CWizardPage* createWizardPage(CWizardDlg& frame, int index);
