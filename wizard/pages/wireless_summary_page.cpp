#include "pages/wireless_summary_page.h"

#include <QFontMetrics>
#include <QLabel>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "controls/skin_label.h"
#include "logic/text_wrap.h"

void CWirelessSummaryPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    for (int id : {kNetworkName, kKey})
        if (auto* label = findControl<CSkinLabel>(this, id))
            label->setTextColour(QColor(148, 24, 16));
}

void CWirelessSummaryPage::showWrapped(int id, const QString& text)
{
    auto* label = findControl<QLabel>(this, id);
    if (label == nullptr)
        return;
    // Measured in the font the label draws with, so that every line fits.
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(text);
    label->setText(wrapByCharacterCount(text, label->width(), textWidth));
}

void CWirelessSummaryPage::OnEnterForward()
{
    const WizardSettings& settings = app().wizardSettings;
    showWrapped(kNetworkName, settings.ssid);
    showWrapped(kKey, settings.securityKey);
    const QString& mode = settings.securityMode;
    if (auto* key = findControl(this, kKey))
        key->setVisible(mode != QStringLiteral("0"));
    if (mode == QStringLiteral("0"))
        showBackground(QStringLiteral("PAGE09A"));
    else if (mode == QStringLiteral("1"))
        showBackground(QStringLiteral("PAGE09B"));
    else if (mode == QStringLiteral("2") || mode == QStringLiteral("3"))
        showBackground(QStringLiteral("PAGE09C"));
}
