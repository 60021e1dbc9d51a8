#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/wizard_page.h"

class ProgressPacer;

// Index 7: checks the PC's wired adapter and its cable, finds the TRX-510 on the LAN and logs in
// to it, asking for the password until one works or the user gives up. Moves on by itself.
class CDetectionPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kProgress = 1012;

    explicit CDetectionPage(CWizardDlg& frame);

    ProgressPacer* pacer() const { return pacer_; }

    // 0 logged in, -1 no router, 1 the user gave up on the password; nothing when the page's
    // work was cancelled meanwhile (as for every step below).
    QCoro::Task<std::optional<int>> discoverAndLogin();

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;
    int OnLeaveBack() override { return 3; }

private:
    QCoro::Task<> detect();
    QCoro::Task<bool> findRouter();
    // 1 logged in, 2 the user gave up, 0 try again with the password now in password_.
    QCoro::Task<std::optional<int>> retry();
    // The password prompt; false when the user chose to forget the password.
    QCoro::Task<std::optional<bool>> askPassword();
    // Tells the user how to reset the router; then outcome.
    QCoro::Task<std::optional<int>> forgotten(int outcome);

    // A wired adapter whose cable is plugged in: the discovery goes out on each.
    struct Plugged {
        std::string adapterId;
        std::string mac;
    };
    std::vector<Plugged> plugged_;
    ProgressPacer* pacer_ = nullptr;
    std::string password_;
};
