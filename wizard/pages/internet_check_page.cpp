#include "pages/internet_check_page.h"

#include <memory>

#include "app/control_id.h"
#include "app/gui_wait.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/skin_button.h"
#include "logic/support_host.h"
#include "netinspect/network_check.h"
#include "platform/system.h"

namespace {
constexpr int kFailureMark = 200;
constexpr int kFailureShape = 201;
constexpr unsigned kWanReadingWaitMs = 5000;
// Traffic that leaves the LAN makes the router bring its PPP link up.
constexpr const char* kWakeUpCommand = "ping 1.1.1.1 -n 1";
}  // namespace

CInternetCheckPage::CInternetCheckPage(CWizardDlg& frame) : CWizardPage(frame, 18)
{
    animationTimer_.setInterval(500);
    connect(&animationTimer_, &QTimer::timeout, this, &CInternetCheckPage::animate);
    watchTimer_.setInterval(500);
    connect(&watchTimer_, &QTimer::timeout, this, &CInternetCheckPage::watch);
    // Closing the wizard ends a running check at its next step: no notice comes after it.
    connect(&frame, &QDialog::finished, this, [this] {
        stopping_ = true;
        animationTimer_.stop();
        watchTimer_.stop();
    });
}

CInternetCheckPage::~CInternetCheckPage() { stopping_ = true; }

void CInternetCheckPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    progressBar(kProgress);
    if (auto* mark = findControl<CSkinButton>(this, kFailureIndicator)) {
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
    stopping_ = false;
    position_ = target_ = success_ = wanUp_ = 0;
    if (auto* bar = findControl<QProgressBar>(this, kProgress))
        bar->setValue(0);
    frame().lockButtons(1);
    // The user can always leave the wizard.
    frame().button(CWizardDlg::kClose)->setEnabled(true);
}

void CInternetCheckPage::onHidden()
{
    stopping_ = true;
    animationTimer_.stop();
    watchTimer_.stop();
}

int CInternetCheckPage::OnLeaveBack() { return app().wizardSettings.hasWireless() ? 6 : 9; }

void CInternetCheckPage::OnEnterForward()
{
    if (running_)
        return;
    retry_ = done_ = success_ = 0;
    position_ = target_ = 0;
    if (QWidget* mark = findControl(this, kFailureIndicator))
        mark->hide();
    if (auto* bar = findControl<QProgressBar>(this, kProgress))
        bar->setValue(0);
    stopping_ = false;
    // The check starts once the page is shown, not inside the frame's page change.
    QTimer::singleShot(0, this, &CInternetCheckPage::runCheck);
    animationTimer_.start();
    watchTimer_.start();
}

void CInternetCheckPage::say(const QString& line) const
{
    if (report)
        report(line);
}

void CInternetCheckPage::enterStage(Stage stage, int target)
{
    stage_ = stage;
    if (target > 0)
        target_ = target;
}

void CInternetCheckPage::runCheck()
{
    if (running_ || stopping_)
        return;
    running_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};

    const std::string adapter = frame().adapterName.toStdString();
    std::unique_ptr<CNetworkCheck> binding;
    runKeepingWindowsAlive([&] { binding = std::make_unique<CNetworkCheck>(adapter); });
    if (stopping_)
        return;
    enterStage(Stage::WanReading, 30);
    wanAnswers_ = 0;
    wanUp_ = wanIsUp(true) ? 1 : 0;
    say(QStringLiteral("router WAN state: %1")
            .arg(wanAnswers_ == 0 ? QStringLiteral("no answer")
                                  : wanUp_ != 0 ? QStringLiteral("up") : QStringLiteral("not up yet")));
    if (stopping_)
        return;

    enterStage(Stage::NameServers, 0);
    int answered = 0;
    runKeepingWindowsAlive([&] { answered = binding->CheckDns(); });
    if (stopping_)
        return;
    say(QStringLiteral("name servers: %1").arg(answered != 0 ? QStringLiteral("answer") : QStringLiteral("no answer")));
    if (answered == 0) {
        failure("IDS_STRING_DNS_ERROR");
        return;
    }
    platform::current().shell().run(kWakeUpCommand, "", platform::WindowState::Hidden);
    pauseKeepingWindowsAlive(std::chrono::milliseconds(1000));

    enterStage(Stage::Proxy, 50);
    if (!proxyAnswers(*binding)) {
        if (stopping_)
            return;
        say(QStringLiteral("proxy: no answer"));
        frame().notice(app().text(QStringLiteral("IDS_STRING_PROXY_ERROR")), CNoticeDlg::Proxy);
        if (stopping_)
            return;
        // The user may have changed the proxy meanwhile: read the settings again.
        runKeepingWindowsAlive([&] { binding = std::make_unique<CNetworkCheck>(adapter); });
        if (!proxyAnswers(*binding)) {
            say(QStringLiteral("proxy: still no answer"));
            failure("IDS_STRING_PROXY_ERROR");
            return;
        }
    }
    say(QStringLiteral("proxy: %1").arg(binding->proxyServer().empty() ? QStringLiteral("none set")
                                                                       : QStringLiteral("answers")));
    if (stopping_)
        return;

    enterStage(Stage::WanReReading, 60);
    if (wanUp_ == 0) {
        const int answeredBefore = wanAnswers_;
        wanUp_ = wanIsUp(false) ? 1 : 0;
        say(QStringLiteral("router WAN state, read again: %1")
                .arg(wanAnswers_ == answeredBefore ? QStringLiteral("no answer")
                                                   : wanUp_ != 0 ? QStringLiteral("up") : QStringLiteral("not up")));
        if (stopping_)
            return;
        if (wanUp_ == 0 && wanAnswers_ == 0) {
            // Two readings left unanswered say nothing about the WAN cable: the router is silent.
            failure("IDS_STRING_ROUTER_NO_ANSWER");
            return;
        }
        if (wanUp_ == 0) {
            const int wanType = app().wizardSettings.wanType;
            failure(wanType == 1 || wanType == 2 ? "IDS_STRING_WAN_DISCONNECTED" : "IDS_STRING_WAN_IP_FAIL");
            return;
        }
    }

    enterStage(Stage::Reachability, 80);
    runKeepingWindowsAlive([&] { binding = std::make_unique<CNetworkCheck>(adapter); });
    const bool reached = publicHostAnswers(*binding);
    say(QStringLiteral("public host: %1").arg(reached ? QStringLiteral("answers") : QStringLiteral("no answer")));
    if (stopping_)
        return;
    if (!reached) {
        failure("IDS_STRING_WAN_IP_FAIL");
        return;
    }
    pauseKeepingWindowsAlive(std::chrono::milliseconds(1000));
    if (stopping_)
        return;
    enterStage(Stage::Passed, 0);
    frame().jumpTo(19);
    success_ = 1;
    done_ = 1;
}

bool CInternetCheckPage::wanIsUp(bool firstReading)
{
    const int wanType = app().wizardSettings.wanType;
    const bool ethernet = wanType == 1 || wanType == 2 || wanType == 7;
    CDeviceClient& client = app().deviceClient();
    client.AddAttribute(ethernet ? "11.1.2" : "11.2.2", "");
    if (firstReading && !ethernet) {
        platform::current().shell().run(kWakeUpCommand, "", platform::WindowState::Hidden);
        pauseKeepingWindowsAlive(std::chrono::milliseconds(4000));
    }
    std::vector<std::string> answer;
    client.Get(answer, kWanReadingWaitMs);
    if (!answer.empty())
        ++wanAnswers_;
    return answer.size() >= 2 && QString::fromStdString(answer[1]).compare(QStringLiteral("2"), Qt::CaseInsensitive) == 0;
}

bool CInternetCheckPage::proxyAnswers(CNetworkCheck& binding)
{
    int answered = 0;
    runKeepingWindowsAlive([&] { answered = binding.CheckProxy(); });
    return answered != 0;
}

bool CInternetCheckPage::publicHostAnswers(CNetworkCheck& binding)
{
    const std::string host = supportHost(app().text(QStringLiteral("IDS_STRING_SUPPORT_HTTP"))).toStdString();
    int answered = 0;
    runKeepingWindowsAlive([&] {
        answered = binding.PingHost(host, 3, 0);
        if (answered == 0)
            answered = binding.PingHost(CNetworkCheck::kMakerWebHost, 3, 1);
    });
    return answered != 0;
}

void CInternetCheckPage::failure(const char* key)
{
    failedStage_ = stage_;
    enterStage(Stage::Failed, 0);
    if (QWidget* mark = findControl(this, kFailureIndicator))
        mark->show();
    const auto answer = frame().notice(app().text(QString::fromLatin1(key)), CNoticeDlg::Confirm);
    retry_ = answer.result == QDialog::Accepted ? 1 : 0;
    frame().button(CWizardDlg::kBack)->setEnabled(true);
    frame().button(CWizardDlg::kClose)->setEnabled(true);
    done_ = 1;
}

void CInternetCheckPage::animate()
{
    position_ += 5;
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
    if (done_ == 0 || running_)
        return;
    animationTimer_.stop();
    watchTimer_.stop();
    if (retry_ != 0) {
        OnEnterForward();
        return;
    }
    frame().button(CWizardDlg::kBack)->setEnabled(true);
    frame().button(CWizardDlg::kClose)->setEnabled(true);
    frame().button(CWizardDlg::kNext)->hide();
}
