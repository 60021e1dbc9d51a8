/*
 * Gives the start page's four link buttons skinned faces and click handlers. It also swaps the
 * frame's shared buttons and language list between their start and wizard states as the page shows
 * and hides. A click takes the button's target from a frame lookup or a default, makes a relative
 * file path absolute against the program folder, and hands it to the platform shell.
 */
#include "pages/start_page.h"

#include <QComboBox>

#include "app/control_id.h"
#include "app/control_names.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "controls/skin_button.h"
#include "platform/shell_target.h"
#include "platform/system.h"

void CStartPage::OnInitDialog()
{
    // Each key names a face pair in section BUTTON, formed by appending _N and _H to it.
    const std::pair<int, const char*> faces[] = {
        {kManual, "BTN_MANUAL"}, {kQuickGuide, "BTN_QIG"}, {kReader, "BTN_ACROBAT"}, {kSupport, "BTN_SUPPORT"}};
    for (const auto& [id, key] : faces) {
        auto* button = findControl<CSkinButton>(this, id);
        if (button == nullptr)
            continue;
        const QString base = QString::fromLatin1(key);
        button->setFacePair(app().imagePath(QStringLiteral("BUTTON"), base + QStringLiteral("_N")),
                            app().imagePath(QStringLiteral("BUTTON"), base + QStringLiteral("_H")));
        // Before C++20 a lambda cannot capture a structured binding, so the id is copied into a
        // plain variable.
        const int link = id;
        connect(button, &QPushButton::clicked, this, [this, link] { openLink(link); });
    }
    showBackground(QStringLiteral("START"));
    // These template controls stay hidden on this page.
    for (int id : {1055, 1048, 1049, 1050, 1051})
        if (QWidget* control = findControl(this, id))
            control->hide();
}

QString CStartPage::linkTarget(int button) const
{
    QString target;
    switch (button) {
    case kManual:
        // The lookup fills target when it succeeds; otherwise the shipped relative path is used.
        if (!frame().linkLookup(QStringLiteral("MLink"), target))
            target = QStringLiteral("Manual\\TRX-510_Manual_en.pdf");
        break;
    case kQuickGuide:
        if (!frame().linkLookup(QStringLiteral("QLink"), target))
            target = QStringLiteral("QIG\\TRX-510_QIG_en.pdf");
        break;
    case kReader:
        target = QStringLiteral("Acrobat\\AdbeRdr60_enu_full.exe");
        break;
    case kSupport:
        if (!frame().linkLookup(QStringLiteral("WLink"), target))
            target = app().text(QStringLiteral("IDS_STRING_SUPPORT_HTTP"));
        break;
    default:
        // An unknown button id yields an empty target.
        break;
    }
    return target;
}

QString CStartPage::shellTarget(const QString& target, const QString& programDirectory)
{
    // Shipped documents lie beside the program, wherever the program was started from; addresses
    // and absolute paths are the shell's to interpret.
    if (platform::classifyShellTarget(target.toStdString()) != platform::ShellTargetKind::RelativePath)
        return target;
    // Example: Manual\x.pdf with program folder /opt/w becomes /opt/w/Manual/x.pdf.
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return programDirectory + QLatin1Char('/') + path;
}

void CStartPage::openLink(int button) const
{
    const QString target = shellTarget(linkTarget(button), QString::fromStdString(app().programDirectory().string()));
    // Only the target is passed to the shell; the other text arguments stay empty.
    platform::current().shell().open("", target.toStdString(), "", "", platform::WindowState::Shown);
}

void CStartPage::onShown()
{
    // Close keeps its place but takes the close face and name here. onHidden gives it back the
    // exit face.
    auto* close = frame().button(CWizardDlg::kClose);
    close->setFacePair(app().imagePath(QStringLiteral("BUTTON"), QStringLiteral("BTN_CLOSE_N")),
                       app().imagePath(QStringLiteral("BUTTON"), QStringLiteral("BTN_CLOSE_H")));
    control_names::name(close, app(), QStringLiteral("BTN_CLOSE"));
    close->show();
    // Next and Back are hidden on the greeting, and Quick Install and the language list take their
    // place.
    frame().button(CWizardDlg::kNext)->hide();
    frame().button(CWizardDlg::kBack)->hide();
    frame().button(CWizardDlg::kQuickInstall)->show();
    frame().languageList()->show();
    if (QWidget* label = frame().languageLabel())
        label->show();
}

void CStartPage::onHidden()
{
    auto* close = frame().button(CWizardDlg::kClose);
    close->setFacePair(app().imagePath(QStringLiteral("BUTTON"), QStringLiteral("BTN_EXIT_N")),
                       app().imagePath(QStringLiteral("BUTTON"), QStringLiteral("BTN_EXIT_H")));
    control_names::name(close, app(), QStringLiteral("BTN_EXIT"));
    // The mirror of onShown, so every later page finds Next, Back and Close visible.
    frame().button(CWizardDlg::kNext)->show();
    frame().button(CWizardDlg::kBack)->show();
    close->show();
    frame().button(CWizardDlg::kQuickInstall)->hide();
    frame().languageList()->hide();
    if (QWidget* label = frame().languageLabel())
        label->hide();
}
