#pragma once

#include <QTimer>

#include "app/wizard_page.h"
#include "logic/save_requests.h"

class ProgressPacer;

// Index 17: writes the settings to the router, saves them and restarts it, switches the PC to
// automatic addressing, waits the router's restart time and moves on to the Internet check.
class CSavePage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kProgress = 1041;
    // Seconds added to the router's restart time before the PC is tested.
    static constexpr int kExtraSeconds = 16;
    static constexpr int kRetryMs = 4000;

    explicit CSavePage(CWizardDlg& frame);

    ProgressPacer* pacer() const { return pacer_; }
    int waitSeconds() const { return waitSeconds_; }

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;

private:
    void write();
    void sendSet(const save_requests::Attributes& attributes, int& result);
    void readiness();

    ProgressPacer* pacer_ = nullptr;
    QTimer writeTimer_;
    QTimer readinessTimer_;
    int retries_ = 3;
    int waitSeconds_ = 0;
};
