#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "app/wizard_page.h"

class CNetworkCheck;

// Index 18: tests whether the PC now reaches the Internet through the router (the router's WAN
// state, the name servers, the browser proxy, a public host) and moves on to the finish page.
// A failing test lets the user run the whole check again or stop.
class CInternetCheckPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kProgress = 1073;
    static constexpr int kFailureIndicator = 1057;
    static constexpr int kHiddenButton = 1056;

    enum class Stage { Idle, WanReading, NameServers, Proxy, WanReReading, Reachability, Passed, Failed };

    explicit CInternetCheckPage(CWizardDlg& frame);
    ~CInternetCheckPage() override;

    void OnEnterForward() override;
    int OnLeaveBack() override;

    Stage stage() const { return stage_; }
    // The stage at which the last check failed.
    Stage failedStage() const { return failedStage_; }
    int barPosition() const { return position_; }
    bool running() const { return running_; }

    // Progress lines for the terminal of an unattended run: each stage as it starts and ends.
    std::function<void(const QString&)> report;

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;

private:
    // The check's steps; each ends with nothing when the page's work was cancelled meanwhile.
    QCoro::Task<> runCheck();
    QCoro::Task<std::optional<bool>> wanIsUp(bool firstReading);
    QCoro::Task<std::optional<bool>> proxyAnswers(std::shared_ptr<CNetworkCheck> binding);
    QCoro::Task<std::optional<bool>> publicHostAnswers(std::shared_ptr<CNetworkCheck> binding);
    QCoro::Task<> failure(const char* key);
    void animate();
    void watch();
    void enterStage(Stage stage, int target);
    void say(const QString& line) const;

    QTimer animationTimer_;
    QTimer watchTimer_;
    Stage stage_ = Stage::Idle;
    Stage failedStage_ = Stage::Idle;
    int position_ = 0;
    int target_ = 0;
    int success_ = 0;
    int done_ = 0;
    int retry_ = 0;
    int wanUp_ = 0;
    int wanAnswers_ = 0;  // WAN state readings the router answered in this check
    bool running_ = false;
};
