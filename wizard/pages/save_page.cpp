#include "pages/save_page.h"

#include "app/control_id.h"
#include "app/gui_wait.h"
#include "app/progress_pacer.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "logic/save_requests.h"
#include "netinspect/network_check.h"

CSavePage::CSavePage(CWizardDlg& frame) : CWizardPage(frame, 17)
{
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(50);
    connect(&writeTimer_, &QTimer::timeout, this, &CSavePage::write);
    readinessTimer_.setSingleShot(true);
    connect(&readinessTimer_, &QTimer::timeout, this, &CSavePage::readiness);
}

void CSavePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    pacer_ = new ProgressPacer(progressBar(kProgress), 1, 1000, this);
}

void CSavePage::onShown()
{
    if (frame().takingPictures())
        return;
    retries_ = 3;
    pacer_->setCounter(0);
    frame().lockButtons(1);
    writeTimer_.start();
}

void CSavePage::onHidden()
{
    pacer_->finish();
    writeTimer_.stop();
    readinessTimer_.stop();
}

void CSavePage::sendSet(const save_requests::Attributes& attributes, int& result)
{
    CDeviceClient& client = app().deviceClient();
    for (const auto& [id, value] : attributes)
        client.AddAttribute(id, value);
    result = client.Set();
}

void CSavePage::write()
{
    waitSeconds_ = app().wizardSettings.routerBootSeconds + kExtraSeconds;
    // The bar reaches 100 about W seconds after the writing starts: one step every W x 10 ms.
    pacer_->setInterval(waitSeconds_ * 10);
    pacer_->start();
    const WizardSettings settings = app().wizardSettings;
    pacer_->setCounter(5);

    int result = 0;
    sendSet(save_requests::wan(settings), result);
    if (settings.hasWireless())
        sendSet(save_requests::wireless(settings), result);
    sendSet(save_requests::kSave, result);
    if (result != 0)
        pauseKeepingWindowsAlive(std::chrono::milliseconds(1000));
    sendSet(save_requests::kRestart, result);

    // netsh takes seconds: the window keeps painting meanwhile.
    const std::string adapter = frame().adapterName.toStdString();
    runKeepingWindowsAlive([&adapter] { CNetworkCheck(adapter).SwitchToDhcp(); });
    readinessTimer_.start(waitSeconds_ * 1000);
}

void CSavePage::readiness()
{
    const std::string adapter = frame().adapterName.toStdString();
    int ready = 0;
    runKeepingWindowsAlive([&] { ready = CNetworkCheck(adapter).HasUsableAddress(); });
    if (ready == 0 && retries_ > 0) {
        --retries_;
        readinessTimer_.start(kRetryMs);
        return;
    }
    frame().jumpTo(18);
}
