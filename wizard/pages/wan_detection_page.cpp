#include "pages/wan_detection_page.h"

#include <string>
#include <vector>

#include "app/control_id.h"
#include "app/progress_pacer.h"
#include "app/wait_cursor.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "logic/wan_proposal.h"
#include "netinspect/phone_book.h"
#include "platform/system.h"

namespace {
constexpr unsigned kReadingWaitMs = 20000;
constexpr unsigned kFallbackWaitMs = 5000;
}  // namespace

CWanDetectionPage::CWanDetectionPage(CWizardDlg& frame) : CWizardPage(frame, 8)
{
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(500);
    connect(&startTimer_, &QTimer::timeout, this, &CWanDetectionPage::work);
}

void CWanDetectionPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    pacer_ = new ProgressPacer(progressBar(kProgress), 5, 150, this);
}

void CWanDetectionPage::onShown()
{
    if (frame().takingPictures())
        return;
    pacer_->start();
    startTimer_.start();
}

void CWanDetectionPage::onHidden()
{
    pacer_->finish();
    startTimer_.stop();
}

void CWanDetectionPage::work()
{
    const WaitCursor waitCursor;
    if (checkWan() != 0) {
        frame().next();
        pacer_->finish();
        return;
    }
    // After the WAN-cable message the check has already gone back to page 3; this jump follows it.
    frame().lockButtons(0);
    frame().jumpTo(1);
}

void CWanDetectionPage::copyPhoneBook()
{
    const CPhoneBook book(platform::current());
    WizardSettings& settings = app().wizardSettings;
    settings.phoneBookPppoeUser = QString::fromStdString(book.pppoeUser);
    settings.phoneBookPppoePassword = QString::fromStdString(book.pppoePassword);
    settings.phoneBookVpnUser = QString::fromStdString(book.vpnUser);
    settings.phoneBookVpnPassword = QString::fromStdString(book.vpnPassword);
    settings.phoneBookVpnServer = QString::fromStdString(book.vpnServer);
    settings.phoneBookVpnAddress = QString::fromStdString(book.vpnAddress);
    settings.phoneBookVpnDns = QString::fromStdString(book.vpnDns);
}

void CWanDetectionPage::cableOut()
{
    pacer_->pause();
    frame().notice(app().text(QStringLiteral("IDS_STRING_WAN_DISCONNECTED")));
    pacer_->finish();
    frame().lockButtons(0);
    frame().jumpTo(3);
}

int CWanDetectionPage::checkWan()
{
    copyPhoneBook();
    CDeviceClient& client = app().deviceClient();
    client.AddAttribute("11.0.1", "");
    client.AddAttribute("11.0.2", "");
    client.AddAttribute("10.1.2", "");
    std::vector<std::string> answer;
    client.Get(answer, kReadingWaitMs);

    wan_proposal::Decision decision;
    if (answer.empty()) {
        if (!app().osVersion.isVistaFamily())
            return 0;
        client.AddAttribute("11.0.2", "");
        client.AddAttribute("10.1.2", "");
        client.Get(answer, kFallbackWaitMs);
        decision = wan_proposal::fromFallbackReading(answer);
    } else {
        decision = wan_proposal::fromReading(answer, app().wizardSettings.phoneBookVpnUser.toStdString());
        if (decision.bootSeconds > 0)
            app().wizardSettings.routerBootSeconds = decision.bootSeconds;
    }
    switch (decision.outcome) {
    case wan_proposal::Outcome::CableOut:
        cableOut();
        return 0;
    case wan_proposal::Outcome::Propose:
        app().wizardSettings.connectionChoice = decision.choice;
        return 1;
    case wan_proposal::Outcome::NoProposal:
        break;
    }
    return 0;
}
