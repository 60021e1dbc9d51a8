/*
 * Carries out the account pages, which gather a user name, a password and its repeat, plus a VPN
 * server address or a BigPond login server, into the app's shared wizardSettings. Each page sets
 * its label image, entry font and text limits when its dialog is built. When shown, it fills the
 * user name from the PC's dial-up entries, leaving alone any edit the user changed. On Next,
 * account_rules judges the input: a problem is shown to the user and the page stays, otherwise the
 * settings are written and the navigation table picks the next page. Back always returns 9, the
 * connection type page.
 */
#include "pages/account_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "controls/ip_address_ctrl.h"
#include "logic/account_rules.h"
#include "logic/address_rules.h"
#include "logic/navigation_table.h"
#include "pages/address_field_check.h"
#include "pages/settings_page_support.h"

namespace {

// Null entries, for edits the page could not find, are skipped.
void limitText(std::initializer_list<QLineEdit*> edits, int limit)
{
    for (QLineEdit* edit : edits)
        if (edit != nullptr)
            edit->setMaxLength(limit);
}

// A missing edit reads as empty text, so the account rules judge it like an empty field.
QString textOf(const QLineEdit* edit) { return edit != nullptr ? edit->text() : QString(); }

// Shows the problem's message; true when there is none.
bool accountAccepted(const CWizardPage& page, account_rules::AccountProblem problem)
{
    if (problem == account_rules::AccountProblem::None)
        return true;
    tellUser(page, account_rules::messageKey(problem));
    return false;
}

}  // namespace

// PPPoE

QLineEdit* CPppoePage::edit(int id) const { return findControl<QLineEdit>(this, id); }

void CPppoePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    showLabelImage(*this, findControl<QLabel>(this, kLabel), QStringLiteral("PPPOELABEL"));
    applyEntryFont(frame(), {edit(kUserName), edit(kPassword), edit(kPasswordAgain)});
    limitText({edit(kUserName), edit(kPassword), edit(kPasswordAgain)}, kTextLimit);
}

void CPppoePage::onShown()
{
    // A name the user typed earlier wins over the PC's dial-up entry, whether it was taken or not.
    const WizardSettings& settings = app().wizardSettings;
    if (QLineEdit* user = edit(kUserName); user != nullptr && !user->isModified())
        user->setText(settings.accountUserName.isEmpty() ? settings.phoneBookPppoeUser : settings.accountUserName);
}

int CPppoePage::OnLeaveNext()
{
    const QString user = textOf(edit(kUserName));
    const QString password = textOf(edit(kPassword));
    // The account is judged before anything is stored, so a refused entry leaves the shared
    // settings as they were.
    if (!accountAccepted(*this, account_rules::checkAccount(user, password, textOf(edit(kPasswordAgain)))))
        return navigation::kStay;
    WizardSettings& settings = app().wizardSettings;
    settings.accountUserName = user;
    settings.accountPassword = password;
    // The next page index comes from the navigation table, given the settings just updated.
    return navigation::nextFromWanPage(true, settings);
}

// PPTP and L2TP

QLineEdit* CVpnAccountPage::edit(int id) const { return findControl<QLineEdit>(this, id); }

void CVpnAccountPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    showLabelImage(*this, findControl<QLabel>(this, labelId_), labelKey_);
    auto* server = findControl<CIPAddressCtrl>(this, kServer);
    applyEntryFont(frame(), {edit(kUserName), edit(kPassword), edit(kPasswordAgain), server});
    limitText({edit(kUserName), edit(kPassword), edit(kPasswordAgain)}, kTextLimit);
    // The first field of each address control is held to 1 to 223, so a first number such as 0 or
    // 224 is not kept; the own address and gateway are set up although the page never reads them.
    for (int id : {kServer, kOwnAddress, kOwnGateway})
        if (auto* address = findControl<CIPAddressCtrl>(this, id))
            address->setFieldRange(0, 1, 223);
    // The checker's constructor makes the page its QObject parent, so the page owns it; only the
    // server control is watched, as an address.
    fieldCheck_ = new CAddressFieldCheck(*this);
    fieldCheck_->watch(server, address_rules::FieldKind::Address);
}

void CVpnAccountPage::onShown()
{
    showWanTypeListFor(*this);
    // prefill runs again when the page is hidden, through onHidden.
    prefill();
}

void CVpnAccountPage::prefill()
{
    // What the user typed stays: the dial-up entry fills only what was not typed.
    const WizardSettings& settings = app().wizardSettings;
    QLineEdit* user = edit(kUserName);
    if (user != nullptr && !user->isModified())
        user->setText(settings.phoneBookVpnUser);
    // Without a VPN user name the server control is left untouched, whatever the entry holds.
    if (settings.phoneBookVpnUser.isEmpty())
        return;
    const auto octets = address_rules::fourNumbers(settings.phoneBookVpnServer);
    if (auto* server = findControl<CIPAddressCtrl>(this, kServer); server != nullptr && octets && !server->isModified())
        server->setAddress((*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]);
}

int CVpnAccountPage::OnLeaveNext()
{
    WizardSettings& settings = app().wizardSettings;
    const auto* server = findControl<CIPAddressCtrl>(this, kServer);
    // An address with any field left empty is refused before the account is judged.
    if (server == nullptr || server->filledFieldCount() != 4) {
        tellUser(*this, QStringLiteral("IDS_MESSAGE_SERVER"));
        return navigation::kStay;
    }
    // Kept even when the account is refused below.
    settings.primaryDns = server->address();

    const QString user = textOf(edit(kUserName));
    const QString password = textOf(edit(kPassword));
    if (!accountAccepted(*this, account_rules::checkAccount(user, password, textOf(edit(kPasswordAgain)))))
        return navigation::kStay;
    settings.accountUserName = user;
    settings.accountPassword = password;
    // The WAN type list, shown by the connection type page for its fourth choice, is hidden on
    // leaving in either direction.
    frame().wanTypeList()->hide();
    return navigation::nextFromWanPage(true, settings);
}

int CVpnAccountPage::OnLeaveBack()
{
    frame().wanTypeList()->hide();
    return 9;
}

// BigPond

QLineEdit* CBigPondPage::edit(int id) const { return findControl<QLineEdit>(this, id); }

void CBigPondPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    showLabelImage(*this, findControl<QLabel>(this, kLabel), QStringLiteral("BIGPONDLABEL"));
    applyEntryFont(frame(), {edit(kUserName), edit(kPassword), edit(kPasswordAgain), edit(kLoginServer)});
    limitText({edit(kUserName), edit(kPassword), edit(kPasswordAgain)}, kTextLimit);
}

void CBigPondPage::onShown() { showWanTypeListFor(*this); }

int CBigPondPage::OnLeaveNext()
{
    const QString user = textOf(edit(kUserName));
    const QString password = textOf(edit(kPassword));
    const QString loginServer = textOf(edit(kLoginServer));
    // The BigPond rules judge the login server too, which is free text rather than an address
    // control.
    if (!accountAccepted(*this,
                  account_rules::checkBigPondAccount(user, password, textOf(edit(kPasswordAgain)), loginServer)))
        return navigation::kStay;
    WizardSettings& settings = app().wizardSettings;
    settings.accountUserName = user;
    settings.accountPassword = password;
    // The login server goes into primaryDns as typed, the same setting the VPN pages fill with
    // their server address.
    settings.primaryDns = loginServer;
    frame().wanTypeList()->hide();
    return navigation::nextFromWanPage(true, settings);
}

int CBigPondPage::OnLeaveBack()
{
    frame().wanTypeList()->hide();
    return 9;
}
