#pragma once

#include <QDir>
#include <QPushButton>

#include <optional>
#include <string>

#include "emulator_process.h"
#include "notice_user.h"
#include "wizard_fixture.h"

// A picture of a window for people to look at: build/screenshots/road/NAME.png.
inline void takePicture(QWidget& window, const QString& name)
{
    const QString folder = QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/road");
    QDir().mkpath(folder);
    window.grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

// The wizard on a simulated PC in the namespace lab of scripts/test, with a TRX-510 emulator in
// the peer namespace when the test starts one, and a person who answers its notices.
class LabWizard {
public:
    explicit LabWizard(const emulatortest::PeerLab& lab, const nlohmann::json& machine = profile("xp"))
        : lab_(lab), run(machine)
    {
    }

    // Starts the router with a configuration (see the emulator's config file); true once it
    // listens. It forwards to the emulated Internet while its WAN is up.
    [[nodiscard]] bool startRouter(const nlohmann::json& config = nlohmann::json::object())
    {
        const auto path = scratch_.write("router.json", config.dump());
        router.emplace(lab_, std::vector<std::string>{"--config", path.string(), "--state",
                                                      (scratch_ / "state.json").string(), "--wan", lab_.peerWan});
        return router->ready();
    }

    // What the router saved, as its state file holds it.
    nlohmann::json savedState() const
    {
        const std::string text = emulatortest::readFile(scratch_ / "state.json");
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    }

    CWizardDlg& open()
    {
        CWizardDlg& frame = run.open();
        return frame;
    }

    // As a person: Quick Install, then Next through the introduction to the detection page.
    void walkToDetection()
    {
        CWizardDlg& frame = *run.frame;
        frame.button(CWizardDlg::kQuickInstall)->click();
        for (int i = 0; i < 3; ++i)
            frame.button(CWizardDlg::kNext)->click();
    }

    // Waits until the page is shown and the frame's buttons are free again, as they are once a
    // page has finished its work. A notice that the person was not told to expect ends the wait
    // at once; a failure says what was awaited and what was seen.
    [[nodiscard]] ::testing::AssertionResult settlesOn(int page, int milliseconds = 40000)
    {
        CWizardDlg& frame = *run.frame;
        const bool settled = waitUntil(
            [&] {
                return user.unexpected() > 0 || (frame.shownIndex() == page && frame.button(CWizardDlg::kBack)->isEnabled() &&
                                                 NoticeUser::shown() == nullptr);
            },
            milliseconds);
        if (settled && user.unexpected() == 0)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        if (user.unexpected() > 0)
            failure << "a notice came that the person was not told to expect";
        else
            failure << "not settled within " << milliseconds << " ms";
        failure << ", awaiting page " << page << "; seen: page " << frame.shownIndex() << " with Back "
                << (frame.button(CWizardDlg::kBack)->isEnabled() ? "on" : "off") << ", notices "
                << user.seen().join(QStringLiteral(" | ")).toStdString();
        if (router)
            failure << "\nthe router's log:\n" << router->log();
        return failure;
    }

    QString text(const char* key) const { return run.app->text(QString::fromLatin1(key)); }
    WizardSettings& settings() { return run.app->wizardSettings; }

private:
    emulatortest::PeerLab lab_;
    emulatortest::ScratchDir scratch_;

public:
    WizardRun run;
    std::optional<emulatortest::EmulatorProcess> router;
    NoticeUser user;
};
