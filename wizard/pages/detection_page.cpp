/*
 * Looks for the router when the page is shown. After a 500 ms pause, detect reads the PC's
 * adapters, keeping wired ones as candidates and the cabled ones in plugged_; without either, it
 * tells the user and jumps to page 2. Otherwise discoverAndLogin runs discovery over the cabled
 * adapters and binds the device client to the adapter that reached a device with the model name.
 * It then logs in with an empty password, and after that with passwords the user types, until one
 * works or the user chooses to forget it. Its outcome moves the frame on, to page 1 or to page 2.
 * A cancelled page work ends the run before it moves the frame to another page, and pacer_ drives
 * the progress bar, paused while the password and no-router prompts are open.
 */
#include "pages/detection_page.h"

#include <chrono>
#include <vector>

#include "app/control_id.h"
#include "app/device_exchange.h"
#include "app/progress_pacer.h"
#include "app/wait_cursor.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "netinspect/adapter_inspector.h"
#include "platform/system.h"

namespace {
// Any discovered device whose name contains this model text counts as the router.
constexpr const char* kRouterModel = "TRX-510";
// Each login request waits up to 10 s for the router's answer.
constexpr unsigned kLoginWaitMs = 10000;
constexpr std::chrono::milliseconds kStartDelay{500};
}  // namespace

CDetectionPage::CDetectionPage(CWizardDlg& frame) : CWizardPage(frame, 7) {}

void CDetectionPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    pacer_ = new ProgressPacer(progressBar(kProgress), 5, 50, this);
}

void CDetectionPage::onShown()
{
    // While the frame is taking pictures, the page neither locks buttons nor starts the pacer or
    // the detection.
    if (frame().takingPictures())
        return;
    frame().lockButtons(1);
    pacer_->start();
    // detect is started and not awaited: it runs until its first suspension and resumes from the
    // event loop.
    detect();
}

void CDetectionPage::onHidden() { pacer_->finish(); }

QCoro::Task<> CDetectionPage::detect()
{
    // pause yields false when the page's work is cancelled during the 500 ms, and the detection
    // ends there.
    if (!co_await work().pause(kStartDelay))
        co_return;
    const WaitCursor waitCursor;
    CAdapterInspector inspector(platform::current());
    std::vector<std::string> candidates;
    plugged_.clear();
    if (inspector.DiscoverAdapters() != 0) {
        for (std::size_t i = 0; i < inspector.presentDevicePaths.size(); ++i) {
            // Cleared before each query, so the MAC recorded below for a connected adapter is not
            // one left from an earlier adapter.
            inspector.macCloneAddress.clear();
            const int state = inspector.QueryLinkState(CAdapterInspector::DeviceNameForPath(inspector.presentDevicePaths[i]));
            // An unplugged wired adapter is a candidate but not plugged, so with two wired
            // adapters of which only one is cabled, only the cabled one is searched.
            if (state == kLinkWiredConnected || state == kLinkWiredUnplugged) {
                candidates.push_back(inspector.presentDevicePaths[i]);
                // Until the router answers on one of them, the last wired adapter found is the
                // one the wizard works with.
                frame().adapterName = QString::fromStdString(inspector.presentAdapterIds[i]);
            }
            if (state == kLinkWiredConnected) {
                plugged_.push_back({inspector.presentAdapterIds[i], inspector.macCloneAddress});
                // The last connected adapter's MAC is stored until findRouter replaces it with
                // that of the adapter that reached the router.
                app().wizardSettings.macCloneAddress = QString::fromStdString(inspector.macCloneAddress);
            }
        }
    }

    const char* problem = nullptr;
    if (candidates.empty())
        problem = "IDS_STRING_NO_ADAPTER";
    else if (plugged_.empty())  // a PC with several wired adapters needs only one of them cabled
        problem = "IDS_STRING_CABLE_ERROR";
    if (problem != nullptr) {
        co_await ask(app().text(QString::fromLatin1(problem)));
        if (work().cancelled())
            co_return;
        frame().lockButtons(0);
        // Both problems send the wizard to page 2 once the notice is closed.
        frame().jumpTo(2);
        co_return;
    }
    const std::optional<int> outcome = co_await discoverAndLogin();
    if (!outcome)
        co_return;
    // 0 moves to the next page, -1 (no router) to page 1, and 1 (password given up) to page 2.
    switch (*outcome) {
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

QCoro::Task<bool> CDetectionPage::findRouter()
{
    CDeviceClient& client = app().deviceClient();
    co_await device_exchange::reset(client, work());
    client.SetPassword(0, "");
    std::vector<std::string> adapters;
    for (const Plugged& adapter : plugged_)
        adapters.push_back(adapter.adapterId);
    // Discovery goes out only on the cabled adapters, with a filter on the model name; the result
    // is filtered again below.
    client.SetDiscoveryAdapters(adapters, [](const DeviceEntry& device) { return device.name.find(kRouterModel) != std::string::npos; });
    std::vector<DeviceEntry> devices;
    co_await device_exchange::discover(client, work(), devices);
    bool found = false;
    for (const DeviceEntry& device : devices) {
        if (device.name.find(kRouterModel) == std::string::npos)
            continue;
        // Every matching device sets the client's device MAC and the groups setting, so with
        // several matches the last one wins.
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
    co_return found;
}

QCoro::Task<std::optional<int>> CDetectionPage::discoverAndLogin()
{
    const bool found = co_await findRouter();
    if (work().cancelled())
        co_return std::nullopt;
    if (!found) {
        pacer_->pause();
        co_await ask(app().text(QStringLiteral("IDS_STRING_NO_DEVICE")));
        if (work().cancelled())
            co_return std::nullopt;
        pacer_->finish();
        co_return -1;
    }
    CDeviceClient& client = app().deviceClient();
    // The first attempt uses an empty password; any answer means the router accepted it.
    client.SetPassword(1, "");
    client.AddAttribute("11.1.1", "");
    std::vector<std::string> answer;
    co_await device_exchange::get(client, work(), answer, kLoginWaitMs);
    if (work().cancelled())
        co_return std::nullopt;
    if (!answer.empty())
        co_return 0;

    // password_ starts empty each time, so closing the first prompt without OK tries the empty
    // password again.
    password_.clear();
    const std::optional<bool> again = co_await askPassword();
    if (!again)
        co_return std::nullopt;
    if (!*again)
        co_return co_await forgotten(1);
    // Each round tries the password now in password_: 1 stores it as the router password and
    // resumes the pacer, 2 becomes outcome 1, and 0 means retry already asked for another
    // password, which the next round tries.
    for (;;) {
        const std::optional<int> outcome = co_await retry();
        if (!outcome)
            co_return std::nullopt;
        if (*outcome == 2)
            co_return 1;
        if (*outcome == 1) {
            app().routerPassword = QString::fromStdString(password_);
            pacer_->resume();
            co_return 0;
        }
    }
}

QCoro::Task<std::optional<int>> CDetectionPage::retry()
{
    CDeviceClient& client = app().deviceClient();
    client.SetPassword(1, password_);
    client.AddAttribute("11.0.1", "");
    std::vector<std::string> answer;
    co_await device_exchange::get(client, work(), answer, kLoginWaitMs);
    if (work().cancelled())
        co_return std::nullopt;
    if (!answer.empty())
        co_return 1;
    const std::optional<bool> again = co_await askPassword();
    if (!again)
        co_return std::nullopt;
    // forgotten(2) makes the loop in discoverAndLogin end with outcome 1.
    if (!*again)
        co_return co_await forgotten(2);
    co_return 0;
}

QCoro::Task<std::optional<bool>> CDetectionPage::askPassword()
{
    pacer_->pause();
    const NoticeAnswer answer = co_await ask(app().text(QStringLiteral("IDS_STRING_LOGIN_PW_ERROR")), CNoticeDlg::Password);
    if (work().cancelled())
        co_return std::nullopt;
    repaint();
    // The pacer stays paused when the user chooses to forget the password; forgotten then finishes
    // it.
    if (answer.actionFlag != 0)
        co_return false;
    // Closing the prompt without OK tries the previous password again.
    if (answer.result == QDialog::Accepted)
        password_ = answer.enteredText.toStdString();
    pacer_->resume();
    co_return true;
}

QCoro::Task<std::optional<int>> CDetectionPage::forgotten(int outcome)
{
    pacer_->finish();
    co_await ask(app().text(QStringLiteral("IDS_STRING_WARNING_FACTORY_DEFAULT")));
    if (work().cancelled())
        co_return std::nullopt;
    co_return outcome;
}
