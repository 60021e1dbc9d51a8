#include "pages/detection_page.h"

#include <vector>

#include "app/control_id.h"
#include "app/progress_pacer.h"
#include "app/wait_cursor.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "netinspect/adapter_inspector.h"
#include "platform/system.h"

namespace {
constexpr const char* kRouterModel = "TRX-510";
constexpr unsigned kLoginWaitMs = 10000;
}  // namespace

CDetectionPage::CDetectionPage(CWizardDlg& frame) : CWizardPage(frame, 7)
{
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(500);
    connect(&startTimer_, &QTimer::timeout, this, &CDetectionPage::work);
}

void CDetectionPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    pacer_ = new ProgressPacer(progressBar(kProgress), 5, 50, this);
}

void CDetectionPage::onShown()
{
    if (frame().takingPictures())
        return;
    frame().lockButtons(1);
    pacer_->start();
    startTimer_.start();
}

void CDetectionPage::onHidden()
{
    pacer_->finish();
    startTimer_.stop();
}

void CDetectionPage::work()
{
    const WaitCursor waitCursor;
    CAdapterInspector inspector(platform::current());
    std::vector<std::string> candidates;
    plugged_.clear();
    if (inspector.DiscoverAdapters() != 0) {
        for (std::size_t i = 0; i < inspector.presentDevicePaths.size(); ++i) {
            inspector.macCloneAddress.clear();
            const int state = inspector.QueryLinkState(CAdapterInspector::DeviceNameForPath(inspector.presentDevicePaths[i]));
            if (state == kLinkWiredConnected || state == kLinkWiredUnplugged) {
                candidates.push_back(inspector.presentDevicePaths[i]);
                // Until the router answers on one of them, the last wired adapter found is the
                // one the wizard works with.
                frame().adapterName = QString::fromStdString(inspector.presentAdapterIds[i]);
            }
            if (state == kLinkWiredConnected) {
                plugged_.push_back({inspector.presentAdapterIds[i], inspector.macCloneAddress});
                app().wizardSettings.macCloneAddress = QString::fromStdString(inspector.macCloneAddress);
            }
        }
    }

    if (candidates.empty()) {
        frame().notice(app().text(QStringLiteral("IDS_STRING_NO_ADAPTER")));
        frame().lockButtons(0);
        frame().jumpTo(2);
        return;
    }
    // A PC with several wired adapters needs only one of them cabled to the router.
    if (plugged_.empty()) {
        frame().notice(app().text(QStringLiteral("IDS_STRING_CABLE_ERROR")));
        frame().lockButtons(0);
        frame().jumpTo(2);
        return;
    }
    switch (discoverAndLogin()) {
    case 0:
        frame().next();
        break;
    case -1:
        frame().lockButtons(0);
        frame().jumpTo(1);
        break;
    default:
        frame().jumpTo(2);
        frame().lockButtons(0);
        break;
    }
}

bool CDetectionPage::findRouter()
{
    CDeviceClient& client = app().deviceClient();
    client.Reset();
    client.SetPassword(0, "");
    std::vector<std::string> adapters;
    for (const Plugged& adapter : plugged_)
        adapters.push_back(adapter.adapterId);
    client.SetDiscoveryAdapters(adapters, [](const DeviceEntry& device) { return device.name.find(kRouterModel) != std::string::npos; });
    std::vector<DeviceEntry> devices;
    client.Discover(devices);
    bool found = false;
    for (const DeviceEntry& device : devices) {
        if (device.name.find(kRouterModel) == std::string::npos)
            continue;
        client.SetDeviceMac(device.mac);
        app().wizardSettings.deviceGroups = QString::fromStdString(device.groups);
        found = true;
        // The adapter that reached the router is the one to configure, and its MAC the one a
        // cloned WAN address copies; the router's requests leave through it from now on.
        for (const Plugged& adapter : plugged_) {
            if (adapter.adapterId != device.adapter)
                continue;
            frame().adapterName = QString::fromStdString(adapter.adapterId);
            if (!adapter.mac.empty())
                app().wizardSettings.macCloneAddress = QString::fromStdString(adapter.mac);
            client.BindAdapter(adapter.adapterId);
        }
    }
    return found;
}

int CDetectionPage::discoverAndLogin()
{
    if (!findRouter()) {
        pacer_->pause();
        frame().notice(app().text(QStringLiteral("IDS_STRING_NO_DEVICE")));
        pacer_->finish();
        return -1;
    }
    CDeviceClient& client = app().deviceClient();
    client.SetPassword(1, "");
    client.AddAttribute("11.1.1", "");
    std::vector<std::string> answer;
    client.Get(answer, kLoginWaitMs);
    if (!answer.empty())
        return 0;

    password_.clear();
    if (!askPassword()) {
        forgotten();
        return 1;
    }
    for (;;) {
        const int outcome = retry();
        if (outcome == 2)
            return 1;
        if (outcome == 1) {
            app().routerPassword = QString::fromStdString(password_);
            pacer_->resume();
            return 0;
        }
    }
}

int CDetectionPage::retry()
{
    CDeviceClient& client = app().deviceClient();
    client.SetPassword(1, password_);
    client.AddAttribute("11.0.1", "");
    std::vector<std::string> answer;
    client.Get(answer, kLoginWaitMs);
    if (!answer.empty())
        return 1;
    if (!askPassword()) {
        forgotten();
        return 2;
    }
    return 0;
}

bool CDetectionPage::askPassword()
{
    pacer_->pause();
    const auto answer = frame().notice(app().text(QStringLiteral("IDS_STRING_LOGIN_PW_ERROR")), CNoticeDlg::Password);
    repaint();
    if (answer.actionFlag != 0)
        return false;
    // Closing the prompt without OK tries the previous password again.
    if (answer.result == QDialog::Accepted)
        password_ = answer.enteredText.toStdString();
    pacer_->resume();
    return true;
}

void CDetectionPage::forgotten()
{
    pacer_->finish();
    frame().notice(app().text(QStringLiteral("IDS_STRING_WARNING_FACTORY_DEFAULT")));
}
