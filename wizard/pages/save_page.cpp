/*
 * Runs the save as one coroutine started when the page is shown. It pauses briefly, sends the WAN,
 * optional wireless, save and restart attribute sets, switches the adapter to DHCP, waits the
 * router's restart time and polls for a usable address before jumping to page 18. Each wait goes
 * through the page's work object, so cancelled work ends the coroutine at that point. The pacer
 * moves the bar on its own meanwhile and is finished when the page hides.
 */
#include "pages/save_page.h"

#include "app/control_id.h"
#include "app/device_exchange.h"
#include "app/progress_pacer.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "logic/save_requests.h"
#include "netinspect/network_check.h"

namespace {
constexpr std::chrono::milliseconds kWriteDelay{50};
}  // namespace

CSavePage::CSavePage(CWizardDlg& frame) : CWizardPage(frame, 17) {}

void CSavePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    pacer_ = new ProgressPacer(progressBar(kProgress), 1, 1000, this);
}

void CSavePage::onShown()
{
    if (frame().takingPictures())
        return;
    pacer_->setCounter(0);
    frame().lockButtons(1);
    save();
}

void CSavePage::onHidden() { pacer_->finish(); }

QCoro::Task<bool> CSavePage::sendSet(const save_requests::Attributes& attributes, int& result)
{
    CDeviceClient& client = app().deviceClient();
    for (const auto& [id, value] : attributes)
        client.AddAttribute(id, value);
    result = co_await device_exchange::set(client, work());
    co_return !work().cancelled();
}

QCoro::Task<> CSavePage::save()
{
    if (!co_await work().pause(kWriteDelay))
        co_return;
    // Example: a router restart time of 40 s gives 56 s, so the pacer steps every 560 ms.
    waitSeconds_ = app().wizardSettings.routerBootSeconds + kExtraSeconds;
    // The bar reaches 100 about W seconds after the writing starts: one step every W x 10 ms.
    pacer_->setInterval(waitSeconds_ * 10);
    pacer_->start();
    // A copy, so every request below is built from the settings as they stand at this moment.
    const WizardSettings settings = app().wizardSettings;
    pacer_->setCounter(5);

    int result = 0;
    if (!co_await sendSet(save_requests::wan(settings), result))
        co_return;
    if (settings.hasWireless() && !co_await sendSet(save_requests::wireless(settings), result))
        co_return;
    if (!co_await sendSet(save_requests::kSave, result))
        co_return;
    // A nonzero result from the save request adds a one-second pause before the restart is sent.
    if (result != 0 && !co_await work().pause(std::chrono::milliseconds(1000)))
        co_return;
    if (!co_await sendSet(save_requests::kRestart, result))
        co_return;

    const std::string adapter = frame().adapterName.toStdString();
    // Named before they are awaited: GCC 12 destroys a lambda temporary of a co_await expression
    // twice.
    const auto switchToDhcp = [adapter] { CNetworkCheck(adapter).SwitchToDhcp(); };
    const auto usableAddress = [adapter] { return CNetworkCheck(adapter).HasUsableAddress(); };
    if (!co_await work().run(switchToDhcp))
        co_return;
    if (!co_await work().pause(std::chrono::seconds(waitSeconds_)))
        co_return;
    // With kRetries at 3, the address is read at most four times, 4 s apart. A nonzero reading or
    // the last reading moves on to page 18 either way.
    for (int retries = kRetries;; --retries) {
        const auto ready = co_await work().run(usableAddress);
        if (!ready)
            co_return;
        if (*ready != 0 || retries == 0)
            break;
        if (!co_await work().pause(std::chrono::milliseconds(kRetryMs)))
            co_return;
    }
    frame().jumpTo(18);
}
