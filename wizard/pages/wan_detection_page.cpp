#include "pages/wan_detection_page.h"

#include <chrono>
#include <string>
#include <vector>

#include "app/control_id.h"
#include "app/device_exchange.h"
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
constexpr std::chrono::milliseconds kStartDelay{500};
}  // namespace

CWanDetectionPage::CWanDetectionPage(CWizardDlg& frame) : CWizardPage(frame, 8) {}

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
    detect();
}

void CWanDetectionPage::onHidden() { pacer_->finish(); }

QCoro::Task<> CWanDetectionPage::detect()
{
    if (!co_await work().pause(kStartDelay))
        co_return;
    const WaitCursor waitCursor;
    const std::optional<int> proposed = co_await checkWan();
    if (!proposed)
        co_return;
    if (*proposed != 0) {
        frame().next();
        pacer_->finish();
        co_return;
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

QCoro::Task<bool> CWanDetectionPage::cableOut()
{
    pacer_->pause();
    co_await ask(app().text(QStringLiteral("IDS_STRING_WAN_DISCONNECTED")));
    if (work().cancelled())
        co_return false;
    pacer_->finish();
    frame().lockButtons(0);
    frame().jumpTo(3);
    co_return true;
}

QCoro::Task<std::optional<int>> CWanDetectionPage::checkWan()
{
    copyPhoneBook();
    CDeviceClient& client = app().deviceClient();
    client.AddAttribute("11.0.1", "");
    client.AddAttribute("11.0.2", "");
    client.AddAttribute("10.1.2", "");
    std::vector<std::string> answer;
    co_await device_exchange::get(client, work(), answer, kReadingWaitMs);
    if (work().cancelled())
        co_return std::nullopt;

    wan_proposal::Decision decision;
    if (answer.empty()) {
        if (!app().osVersion.isVistaFamily())
            co_return 0;
        client.AddAttribute("11.0.2", "");
        client.AddAttribute("10.1.2", "");
        co_await device_exchange::get(client, work(), answer, kFallbackWaitMs);
        if (work().cancelled())
            co_return std::nullopt;
        decision = wan_proposal::fromFallbackReading(answer);
    } else {
        decision = wan_proposal::fromReading(answer, app().wizardSettings.phoneBookVpnUser.toStdString());
        if (decision.bootSeconds > 0)
            app().wizardSettings.routerBootSeconds = decision.bootSeconds;
    }
    switch (decision.outcome) {
    case wan_proposal::Outcome::CableOut:
        // The jump back to page 3 hides this page: what follows the message is not cancelled.
        if (!co_await cableOut())
            co_return std::nullopt;
        co_return 0;
    case wan_proposal::Outcome::Propose:
        app().wizardSettings.connectionChoice = decision.choice;
        co_return 1;
    case wan_proposal::Outcome::NoProposal:
        break;
    }
    co_return 0;
}
