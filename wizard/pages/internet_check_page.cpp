/*
 * Runs the Internet check. OnEnterForward clears the flags and schedules runCheck, which reads the
 * router's WAN state, asks the name servers, sends traffic to wake a PPP link and asks the proxy.
 * It then reads the WAN again when it was not up, pings a public host and moves to the finish page
 * when all pass. Network calls go through work().run on a CNetworkCheck held by shared_ptr, and
 * any result that comes back empty after a cancel ends the run with no notice. Each stage raises
 * target_, the highest point the 500 ms animation timer lets the bar reach. A failing stage shows
 * a mark and a confirm notice; the 500 ms watch timer then either restarts the check, when the
 * notice was accepted, or leaves the page with Back and Close enabled and Next hidden.
 */
#include "pages/internet_check_page.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/control_id.h"
#include "app/device_exchange.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/skin_button.h"
#include "logic/support_host.h"
#include "netinspect/network_check.h"
#include "platform/system.h"

namespace {
// Resource ids for the failure mark's faces.
constexpr int kFailureMark = 200;
constexpr int kFailureShape = 201;
// Each reading of the router's WAN state waits up to 5 s for an answer.
constexpr unsigned kWanReadingWaitMs = 5000;
// Traffic that leaves the LAN makes the router bring its PPP link up.
constexpr const char* kWakeUpCommand = "ping 1.1.1.1 -n 1";
}  // namespace

CInternetCheckPage::CInternetCheckPage(CWizardDlg& frame) : CWizardPage(frame, 18)
{
    // Both timers tick every 500 ms once OnEnterForward starts them: one moves the bar, the other
    // watches for the end of the check.
    animationTimer_.setInterval(500);
    connect(&animationTimer_, &QTimer::timeout, this, &CInternetCheckPage::animate);
    watchTimer_.setInterval(500);
    connect(&watchTimer_, &QTimer::timeout, this, &CInternetCheckPage::watch);
    // Closing the wizard ends a running check at its next step (the page's work is cancelled):
    // no notice comes after it.
    connect(&frame, &QDialog::finished, this, [this] {
        animationTimer_.stop();
        watchTimer_.stop();
    });
}

// The check still running ends before the page's parts go.
CInternetCheckPage::~CInternetCheckPage() { work().cancel(); }

void CInternetCheckPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    progressBar(kProgress);
    if (auto* mark = findControl<CSkinButton>(this, kFailureIndicator)) {
        // The same face serves every state, and NoFocus keeps the mark out of the tab order.
        mark->setFaceResources(kFailureMark, kFailureMark, kFailureMark, kFailureMark, 0, kFailureShape);
        mark->setFocusPolicy(Qt::NoFocus);
        mark->hide();
    }
    if (QWidget* hidden = findControl(this, kHiddenButton))
        hidden->hide();
}

void CInternetCheckPage::onShown()
{
    if (frame().takingPictures())
        return;
    // Showing only resets the counters and the bar; the check itself starts in OnEnterForward.
    position_ = target_ = success_ = wanUp_ = 0;
    if (auto* bar = findControl<QProgressBar>(this, kProgress))
        bar->setValue(0);
    frame().lockButtons(1);
    // The user can always leave the wizard.
    frame().button(CWizardDlg::kClose)->setEnabled(true);
}

void CInternetCheckPage::onHidden()
{
    animationTimer_.stop();
    watchTimer_.stop();
}

// Back leads to page 6 when the settings have wireless, otherwise to the connection type page, 9.
int CInternetCheckPage::OnLeaveBack() { return app().wizardSettings.hasWireless() ? 6 : 9; }

void CInternetCheckPage::OnEnterForward()
{
    // A check already running is left alone, so entering again neither resets its flags nor starts
    // a second run.
    if (running_)
        return;
    // Clearing done_ and success_ keeps watch waiting until this run ends.
    retry_ = done_ = success_ = 0;
    position_ = target_ = 0;
    if (QWidget* mark = findControl(this, kFailureIndicator))
        mark->hide();
    if (auto* bar = findControl<QProgressBar>(this, kProgress))
        bar->setValue(0);
    // The check starts once the page is shown, not inside the frame's page change.
    QTimer::singleShot(0, this, [this] { runCheck(); });
    animationTimer_.start();
    watchTimer_.start();
}

void CInternetCheckPage::say(const QString& line) const
{
    // Without a report callback the progress lines are dropped.
    if (report)
        report(line);
}

void CInternetCheckPage::enterStage(Stage stage, int target)
{
    stage_ = stage;
    // A target of 0 keeps the previous one, so the name-server stage stays at 30.
    if (target > 0)
        target_ = target;
}

QCoro::Task<> CInternetCheckPage::runCheck()
{
    if (running_ || work().cancelled())
        co_return;
    running_ = true;
    // Running clears running_ on every exit of the coroutine, cancelled or not, which watch relies
    // on.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};

    const std::string adapter = frame().adapterName.toStdString();
    const auto bind = [adapter] { return std::make_shared<CNetworkCheck>(adapter); };
    // run gives nothing when the page's work was cancelled; each such result ends the check
    // without a notice.
    auto binding = co_await work().run(bind);
    if (!binding)
        co_return;
    enterStage(Stage::WanReading, 30);
    // wanAnswers_ counts the readings the router answered at all, whether or not the WAN was up.
    wanAnswers_ = 0;
    const std::optional<bool> up = co_await wanIsUp(true);
    if (!up)
        co_return;
    wanUp_ = *up ? 1 : 0;
    say(QStringLiteral("router WAN state: %1")
            .arg(wanAnswers_ == 0 ? QStringLiteral("no answer")
                                  : wanUp_ != 0 ? QStringLiteral("up") : QStringLiteral("not up yet")));

    enterStage(Stage::NameServers, 0);
    // Lambdas are named before they are awaited: GCC 12 destroys a lambda temporary of a co_await
    // expression twice.
    const auto checkDns = [network = *binding] { return network->CheckDns(); };
    const auto answered = co_await work().run(checkDns);
    if (!answered)
        co_return;
    say(QStringLiteral("name servers: %1").arg(*answered != 0 ? QStringLiteral("answer") : QStringLiteral("no answer")));
    // Name servers that do not answer end the check at once.
    if (*answered == 0) {
        co_await failure("IDS_STRING_DNS_ERROR");
        co_return;
    }
    // Once the name servers answer, traffic is sent out to wake the PPP link, and the check waits
    // 1 s.
    platform::current().shell().run(kWakeUpCommand, "", platform::WindowState::Hidden);
    if (!co_await work().pause(std::chrono::milliseconds(1000)))
        co_return;

    enterStage(Stage::Proxy, 50);
    std::optional<bool> proxy = co_await proxyAnswers(*binding);
    if (!proxy)
        co_return;
    // A silent proxy gets one more chance: after the user's notice, the network check is built
    // again and the proxy is asked once more.
    if (!*proxy) {
        say(QStringLiteral("proxy: no answer"));
        co_await ask(app().text(QStringLiteral("IDS_STRING_PROXY_ERROR")), CNoticeDlg::Proxy);
        if (work().cancelled())
            co_return;
        // The user may have changed the proxy meanwhile: read the settings again.
        binding = co_await work().run(bind);
        if (!binding)
            co_return;
        proxy = co_await proxyAnswers(*binding);
        if (!proxy)
            co_return;
        if (!*proxy) {
            say(QStringLiteral("proxy: still no answer"));
            co_await failure("IDS_STRING_PROXY_ERROR");
            co_return;
        }
    }
    say(QStringLiteral("proxy: %1").arg((*binding)->proxyServer().empty() ? QStringLiteral("none set")
                                                                          : QStringLiteral("answers")));

    enterStage(Stage::WanReReading, 60);
    // The WAN is read a second time only when the first reading did not say it was up; this
    // reading skips the wake-up wait.
    if (wanUp_ == 0) {
        // Comparing the count before and after tells whether this reading was answered.
        const int answeredBefore = wanAnswers_;
        const std::optional<bool> upAgain = co_await wanIsUp(false);
        if (!upAgain)
            co_return;
        wanUp_ = *upAgain ? 1 : 0;
        say(QStringLiteral("router WAN state, read again: %1")
                .arg(wanAnswers_ == answeredBefore ? QStringLiteral("no answer")
                                                   : wanUp_ != 0 ? QStringLiteral("up") : QStringLiteral("not up")));
        if (wanUp_ == 0 && wanAnswers_ == 0) {
            // Two readings left unanswered say nothing about the WAN cable: the router is silent.
            co_await failure("IDS_STRING_ROUTER_NO_ANSWER");
            co_return;
        }
        // The router answered but the WAN is still not up: WAN types 1 and 2 get the
        // WAN_DISCONNECTED message, other types the WAN_IP_FAIL one.
        if (wanUp_ == 0) {
            const int wanType = app().wizardSettings.wanType;
            co_await failure(wanType == 1 || wanType == 2 ? "IDS_STRING_WAN_DISCONNECTED" : "IDS_STRING_WAN_IP_FAIL");
            co_return;
        }
    }

    enterStage(Stage::Reachability, 80);
    // The binding is built again before the public host is tried.
    binding = co_await work().run(bind);
    if (!binding)
        co_return;
    const std::optional<bool> reached = co_await publicHostAnswers(*binding);
    if (!reached)
        co_return;
    say(QStringLiteral("public host: %1").arg(*reached ? QStringLiteral("answers") : QStringLiteral("no answer")));
    if (!*reached) {
        co_await failure("IDS_STRING_WAN_IP_FAIL");
        co_return;
    }
    if (!co_await work().pause(std::chrono::milliseconds(1000)))
        co_return;
    enterStage(Stage::Passed, 0);
    // Passing jumps to the finish page, 19; success_ then makes watch stop both timers.
    frame().jumpTo(19);
    success_ = 1;
    done_ = 1;
}

QCoro::Task<std::optional<bool>> CInternetCheckPage::wanIsUp(bool firstReading)
{
    const int wanType = app().wizardSettings.wanType;
    // WAN types 1, 2 and 7 are read with one attribute and all others with another; only the
    // others get the wake-up and a 4 s wait on the first reading.
    const bool ethernet = wanType == 1 || wanType == 2 || wanType == 7;
    CDeviceClient& client = app().deviceClient();
    client.AddAttribute(ethernet ? "11.1.2" : "11.2.2", "");
    if (firstReading && !ethernet) {
        platform::current().shell().run(kWakeUpCommand, "", platform::WindowState::Hidden);
        if (!co_await work().pause(std::chrono::milliseconds(4000))) {
            // A cancelled wait drops the request already queued with AddAttribute.
            client.AbandonRequest();
            co_return std::nullopt;
        }
    }
    std::vector<std::string> answer;
    co_await device_exchange::get(client, work(), answer, kWanReadingWaitMs);
    if (work().cancelled())
        co_return std::nullopt;
    if (!answer.empty())
        ++wanAnswers_;
    // The WAN counts as up when the second answer item is "2": {"a", "2"} gives true, while a
    // one-item answer is counted as answered but not up.
    co_return answer.size() >= 2 &&
        QString::fromStdString(answer[1]).compare(QStringLiteral("2"), Qt::CaseInsensitive) == 0;
}

QCoro::Task<std::optional<bool>> CInternetCheckPage::proxyAnswers(std::shared_ptr<CNetworkCheck> binding)
{
    // The worker keeps the binding: a cancelled check does not wait for it.
    const auto checkProxy = [binding] { return binding->CheckProxy(); };
    const auto answered = co_await work().run(checkProxy);
    if (!answered)
        co_return std::nullopt;
    // Any nonzero result from CheckProxy means the proxy answered.
    co_return *answered != 0;
}

QCoro::Task<std::optional<bool>> CInternetCheckPage::publicHostAnswers(std::shared_ptr<CNetworkCheck> binding)
{
    const std::string host = supportHost(app().text(QStringLiteral("IDS_STRING_SUPPORT_HTTP"))).toStdString();
    const auto ping = [binding, host] {
        int result = binding->PingHost(host, 3, 0);
        // The maker's web host is tried only when the support host gives 0.
        if (result == 0)
            result = binding->PingHost(CNetworkCheck::kMakerWebHost, 3, 1);
        return result;
    };
    const auto answered = co_await work().run(ping);
    if (!answered)
        co_return std::nullopt;
    co_return *answered != 0;
}

QCoro::Task<> CInternetCheckPage::failure(const char* key)
{
    // The stage that failed is kept before the stage becomes Failed.
    failedStage_ = stage_;
    enterStage(Stage::Failed, 0);
    if (QWidget* mark = findControl(this, kFailureIndicator))
        mark->show();
    const NoticeAnswer answer = co_await ask(app().text(QString::fromLatin1(key)), CNoticeDlg::Confirm);
    if (work().cancelled())
        co_return;
    // Accepting the notice sets retry_, and watch then restarts the check; done_ set last lets
    // watch act.
    retry_ = answer.result == QDialog::Accepted ? 1 : 0;
    frame().button(CWizardDlg::kBack)->setEnabled(true);
    frame().button(CWizardDlg::kClose)->setEnabled(true);
    done_ = 1;
}

void CInternetCheckPage::animate()
{
    position_ += 5;
    // position_ climbs 5 per tick and never passes target_: with target_ at 30 it reaches 30 after
    // six ticks, 3 s, and stays there.
    if (position_ > 100)
        position_ = 0;
    if (position_ > target_)
        position_ = target_;
    if (auto* bar = findControl<QProgressBar>(this, kProgress))
        bar->setValue(position_);
}

void CInternetCheckPage::watch()
{
    if (success_ != 0) {
        animationTimer_.stop();
        watchTimer_.stop();
        return;
    }
    // failure sets done_ before runCheck returns, so watch also waits for running_ to clear before
    // restarting or giving up.
    if (done_ == 0 || running_)
        return;
    animationTimer_.stop();
    watchTimer_.stop();
    if (retry_ != 0) {
        // OnEnterForward resets the flags, schedules a new run and starts both timers again.
        OnEnterForward();
        return;
    }
    // Without a retry the page stays: Back and Close work, and Next is hidden.
    frame().button(CWizardDlg::kBack)->setEnabled(true);
    frame().button(CWizardDlg::kClose)->setEnabled(true);
    frame().button(CWizardDlg::kNext)->hide();
}
