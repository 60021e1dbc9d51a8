#pragma once

#include "app/wizard_page.h"

// Index 0: the greeting with the document links; the frame shows Quick Install and the language list here.
class CStartPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kManual = 1068;
    static constexpr int kQuickGuide = 1070;
    static constexpr int kReader = 1071;
    static constexpr int kSupport = 1072;

    explicit CStartPage(CWizardDlg& frame) : CWizardPage(frame, 0) {}

    // What a link button opens: the ostsetup.MLS entry of the frame's language, else the shipped default.
    QString linkTarget(int button) const;
    void openLink(int button) const;
    // What the shell is given for a link: a relative file path taken from the program folder,
    // anything else unchanged.
    static QString shellTarget(const QString& target, const QString& programDirectory);

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;
};
