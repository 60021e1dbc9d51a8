#pragma once

#include <qcoro/qcorotask.h>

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
    // Readings of the PC's address after the first that finds none usable.
    static constexpr int kRetries = 3;

    explicit CSavePage(CWizardDlg& frame);

    ProgressPacer* pacer() const { return pacer_; }
    int waitSeconds() const { return waitSeconds_; }

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;

private:
    QCoro::Task<> save();
    // False when the page's work was cancelled meanwhile.
    QCoro::Task<bool> sendSet(const save_requests::Attributes& attributes, int& result);

    ProgressPacer* pacer_ = nullptr;
    int waitSeconds_ = 0;
};
