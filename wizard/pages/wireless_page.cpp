#include "pages/wireless_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/control_id.h"
#include "app/control_names.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "logic/language_table.h"
#include "logic/navigation_table.h"
#include "logic/router_readings.h"
#include "logic/wireless_rules.h"
#include "pages/settings_page_support.h"
#include "platform/system.h"

namespace {

// The key's label picture carries its caption at the right of a caption-wide image, while the
// captions above it in the background start at the left: the picture is shown from its first
// column that differs from its background.
void alignLeft(QLabel* label)
{
    const QImage image = label->pixmap().toImage();
    if (image.isNull())
        return;
    const QRgb background = image.pixel(0, 0);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                label->setPixmap(QPixmap::fromImage(image.copy(x, 0, image.width() - x, image.height())));
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                return;
            }
}

}  // namespace

QLineEdit* CWirelessPage::edit(int id) const { return findControl<QLineEdit>(this, id); }
QComboBox* CWirelessPage::list(int id) const { return findControl<QComboBox>(this, id); }

void CWirelessPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    QLineEdit* name = edit(kNetworkName);
    QLineEdit* key = edit(kKey);
    QComboBox* channels = list(kChannel);
    QComboBox* security = list(kSecurity);
    if (name == nullptr || key == nullptr || channels == nullptr || security == nullptr)
        return;
    applyEntryFont(frame(), {name, key, channels, security});
    name->setMaxLength(kNameLimit);
    key->setMaxLength(wireless_rules::keyLimit(wireless_rules::kWep64));
    key->setEchoMode(QLineEdit::Password);
    key->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    connect(name, &QLineEdit::textEdited, this, [name] { keepTypingLimit(name, kNameLimit); });
    connect(key, &QLineEdit::textEdited, this, [this, key] { keepTypingLimit(key, keyLimit_); });

    // The channels the PC's country allows, by the system's default language.
    const QString country = languageCodeFor(platform::current().operatingSystem().systemLanguage());
    channels->clear();
    channels->addItem(app().text(QStringLiteral("IDS_STRING_AUTOCHANNEL")));
    for (int channel = 1; channel <= wireless_rules::channelCount(country); ++channel)
        channels->addItem(QString::number(channel));
    channels->setCurrentIndex(0);

    {
        const QSignalBlocker blocker(security);
        security->clear();
        security->addItems({app().text(QStringLiteral("IDS_STRING_SECURITY_DISABLED"), QStringLiteral("Disabled")),
                            QStringLiteral("WEP64"), QStringLiteral("WPA-PSK"),
                            QStringLiteral("WPA2-PSK")});
        security->setCurrentIndex(wireless_rules::kDisabled);
    }
    if (auto* label = findControl<QLabel>(this, kKeyLabel))
        label->hide();
    key->hide();
    selectSecurity(wireless_rules::kWep64);
    connect(security, &QComboBox::currentIndexChanged, this, &CWirelessPage::switchSecurity);
    connect(channels, &QComboBox::activated, this, [this] { channelChosen_ = true; });
    connect(security, &QComboBox::activated, this, [this] { securityChosen_ = true; });
}

void CWirelessPage::onShown()
{
    if (frame().takingPictures())
        return;
    frame().lockButtons(0);
    if (std::exchange(readOnShow_, false))
        fillFromRouter();
}

void CWirelessPage::selectSecurity(int index)
{
    if (QComboBox* security = list(kSecurity)) {
        const QSignalBlocker blocker(security);
        security->setCurrentIndex(index);
    }
    switchSecurity(index);
}

void CWirelessPage::switchSecurity(int index)
{
    QLineEdit* key = edit(kKey);
    auto* label = findControl<QLabel>(this, kKeyLabel);
    auto* hint = findControl<QLabel>(this, kKeyHint);
    if (key == nullptr)
        return;
    key->setVisible(index != wireless_rules::kDisabled);
    if (index == wireless_rules::kDisabled) {
        for (QLabel* picture : {label, hint})
            if (picture != nullptr) {
                picture->clear();
                picture->hide();
            }
        return;
    }
    keyLimit_ = wireless_rules::keyLimit(index);
    key->setText(QString());  // not clear(), which counts as typed
    key->setMaxLength(keyLimit_);
    const bool wep = index == wireless_rules::kWep64;
    const QString caption = wep ? QStringLiteral("WEPLABEL") : QStringLiteral("WPALABEL");
    control_names::name(key, app(), caption);
    control_names::name(label, app(), caption);
    control_names::name(hint, app(), wep ? QStringLiteral("WEPHINT") : QStringLiteral("WPAHINT"));
    if (showLabelImage(*this, label, wep ? QStringLiteral("WEPLABEL") : QStringLiteral("WPALABEL")))
        alignLeft(label);
    showLabelImage(*this, hint, wep ? QStringLiteral("WEPHINT") : QStringLiteral("WPAHINT"));
    for (QLabel* picture : {label, hint})
        if (picture != nullptr)
            picture->show();
}

void CWirelessPage::setUntypedText(QLineEdit* edit, const QString& text, int typingLimit)
{
    edit->setMaxLength(std::max(typingLimit, static_cast<int>(text.size())));
    edit->setText(text);
}

void CWirelessPage::keepTypingLimit(QLineEdit* edit, int typingLimit)
{
    if (typingLimit > 0 && edit->maxLength() > typingLimit && edit->text().size() <= typingLimit)
        edit->setMaxLength(typingLimit);
}

void CWirelessPage::OnEnterForward() { readOnShow_ = true; }

QCoro::Task<> CWirelessPage::fillFromRouter()
{
    const auto answer = co_await readRouterOnEntry(
        *this,
        std::vector<const char*>(std::begin(router_readings::kWirelessIds), std::end(router_readings::kWirelessIds)),
        kReadingWaitMs);
    if (!answer)
        co_return;
    WizardSettings& settings = app().wizardSettings;
    router_readings::applyWirelessReading(*answer, settings);
    QLineEdit* name = edit(kNetworkName);
    QLineEdit* key = edit(kKey);
    QComboBox* channels = list(kChannel);
    if (name == nullptr || key == nullptr || channels == nullptr)
        co_return;
    // What the router holds fills what the user has not typed or chosen; a page entered again
    // keeps the user's entries.
    if (!name->isModified())
        setUntypedText(name, settings.ssid, kNameLimit);
    // A channel this country does not allow, or none, leaves the choice to the router.
    const int channel = settings.channel.toInt();
    if (!channelChosen_)
        channels->setCurrentIndex(channel >= 0 && channel < channels->count() ? channel : 0);
    if (securityChosen_ || key->isModified())
        co_return;
    const int mode = settings.securityMode.toInt();
    selectSecurity(mode >= wireless_rules::kDisabled && mode <= wireless_rules::kWpa2Psk ? mode
                                                                                          : wireless_rules::kDisabled);
    setUntypedText(key, settings.securityKey, keyLimit_);
}

int CWirelessPage::OnLeaveNext()
{
    const QLineEdit* name = edit(kNetworkName);
    const QLineEdit* key = edit(kKey);
    const QComboBox* channels = list(kChannel);
    const QComboBox* security = list(kSecurity);
    if (name == nullptr || key == nullptr || channels == nullptr || security == nullptr)
        return navigation::kStay;
    const int mode = security->currentIndex();
    const auto problem = wireless_rules::checkWireless(mode, name->text(), key->text());
    if (problem != wireless_rules::WirelessProblem::None) {
        tellUser(*this, wireless_rules::messageKey(problem));
        return navigation::kStay;
    }
    WizardSettings& settings = app().wizardSettings;
    settings.securityMode = QString::number(mode);
    settings.ssid = name->text();
    settings.securityKey = key->text();
    settings.channel = QString::number(channels->currentIndex());
    return 6;
}
