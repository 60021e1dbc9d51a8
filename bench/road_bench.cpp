// One whole road in the Internet lab, timed: from Quick Install to the finish page, against the
// sum of the waits that the wizard prescribes on that road; how the window thread answers
// meanwhile (its longest busy stretch, in which it could not paint, and its wake-ups per second
// during the discovery and the restart wait); then, on roads of their own, the time from a click
// on Close during each stage of the Internet check to the frame closing. Run it through
// bench/road, which makes the lab.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/control_id.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "system_input.h"
#include "pages/connection_type_page.h"
#include "pages/internet_check_page.h"
#include "pages/save_page.h"

namespace {

constexpr double kDiscoverWindow = 5.0;
constexpr double kResetPause = 0.5;               // the device client's pause before the discovery
constexpr double kSwitchWaits = 5.0 + 1.0;        // libtavcor's waits for netsh when it switches the PC
constexpr double kPageTimers = 0.5 + 0.5 + 0.05;  // detection, WAN detection, save page start
constexpr double kCheckPauses = 1.0 + 1.0;        // after the name servers, before the finish page
constexpr double kEchoPauses = (4 + 3) * 0.5;     // after each answered raw echo: name server, public host

// Times every event the window thread delivers from its loop (the outermost ones: timers, queued
// calls, input, the work's resumptions): while one runs, the window cannot paint. Counts the
// loop's wake-ups too.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const qint64 started = clock_.nsecsElapsed();
        const bool handled = QApplication::notify(receiver, event);
        longest_ = std::max(longest_, clock_.nsecsElapsed() - started);
        --depth_;
        return handled;
    }
    void startWatching()
    {
        clock_.start();
        longest_ = 0;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [this] { ++wakeUps_; });
    }
    long wakeUps() const { return wakeUps_; }
    double longestBusyMs() const { return static_cast<double>(longest_) / 1e6; }
    double seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer clock_;
    int depth_ = 0;
    qint64 longest_ = 0;
    long wakeUps_ = 0;
};
using LoopWatch = TimedApplication;

// Runs the loop, without polling, until the condition holds (looked at 4 times a second) or the
// time is up.
bool runUntil(const std::function<bool()>& condition, int milliseconds)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::CoarseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    look.start(250);
    loop.exec();
    return condition();
}

// Wake-ups per second while a condition holds, measured by the loop watch.
struct Span {
    bool inside = false;
    long wakeUps = 0;
    double seconds = 0;
    long startWakeUps = 0;
    double startSeconds = 0;
    void follow(bool now, const LoopWatch& watch)
    {
        if (now && !inside) {
            startWakeUps = watch.wakeUps();
            startSeconds = watch.seconds();
        } else if (!now && inside) {
            wakeUps += watch.wakeUps() - startWakeUps;
            seconds += watch.seconds() - startSeconds;
        }
        inside = now;
    }
    double rate() const { return seconds > 0 ? static_cast<double>(wakeUps) / seconds : 0; }
};

nlohmann::json labPcForBench()
{
    nlohmann::json pc = profile("xp");
    pc["adapters"][0]["dhcpServer"] = {{"server", "192.0.2.2"}, {"address", "192.0.2.1"}, {"mask", "255.255.255.0"},
                                       {"gateway", "192.0.2.2"}, {"dns", {"198.51.100.53", "198.51.100.54"}}};
    return pc;
}

// On a road of its own: the time from a click on Close, through the window system, while the
// check is in stage, to the frame closing; negative when the road did not get there.
double closeLatencyMs(const emulatortest::PeerLab& lab, CInternetCheckPage::Stage stage)
{
    LabWizard wizard(lab, labPcForBench());
    if (!wizard.startRouter({{"groups", {10, 11}}, {"restart_seconds", 2}, {"isp", {{"type", "dhcp"}}}}))
        return -1;
    CWizardDlg& frame = wizard.open();
    auto* check = qobject_cast<CInternetCheckPage*>(frame.page(18));
    wizard.walkToDetection();
    if (!wizard.settlesOn(9))
        return -1;
    findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kDynamic)->click();
    frame.button(CWizardDlg::kNext)->click();
    if (!waitUntil([&] { return check->running() && check->stage() == stage; }, 120000))
        return -1;
    double closedAfter = -1;
    QElapsedTimer since;
    QObject::connect(&frame, &QDialog::finished, &frame, [&] { closedAfter = static_cast<double>(since.nsecsElapsed()) / 1e6; });
    since.start();
    system_input::click(frame.button(CWizardDlg::kClose));
    waitUntil([&] { return closedAfter >= 0; }, 10000);
    wizard.run.close();
    return closedAfter;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TimedApplication application(argc, argv);
    const auto lab = emulatortest::peerLab();
    if (!lab) {
        std::fprintf(stderr, "road_bench: run it through bench/road, which makes the network lab\n");
        return 2;
    }
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    LabWizard wizard(*lab, labPcForBench());
    if (!wizard.startRouter({{"groups", {10, 11}}, {"restart_seconds", 2}, {"isp", {{"type", "dhcp"}}}}))
        return 1;
    CWizardDlg& frame = wizard.open();
    LoopWatch& watch = application;
    watch.startWatching();
    Span discovery;
    Span restartWait;
    QTimer follower;  // its own wake-ups are few beside the spans' lengths
    follower.setTimerType(Qt::CoarseTimer);
    QObject::connect(&follower, &QTimer::timeout, [&] {
        const std::string log = wizard.router->log();
        // The discovery window: from the discovery request until the login request.
        discovery.follow(frame.shownIndex() == 7 && log.find("discover seq=") != std::string::npos &&
                             log.find("get seq=") == std::string::npos,
                         watch);
        // The restart wait: from the router's restart until the check starts.
        restartWait.follow(frame.shownIndex() == 17 && log.find("restart") != std::string::npos, watch);
    });
    follower.start(250);

    QElapsedTimer clock;
    clock.start();
    wizard.walkToDetection();
    if (!runUntil([&] { return frame.shownIndex() == 9 && frame.button(CWizardDlg::kBack)->isEnabled(); }, 60000)) {
        std::fprintf(stderr, "road_bench: the detection did not reach the connection type\n");
        return 1;
    }
    const double detection = static_cast<double>(clock.elapsed()) / 1000;
    // The person's choice takes no time here; the rest of the road is the wizard's.
    findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kDynamic)->click();
    frame.button(CWizardDlg::kNext)->click();
    if (!runUntil([&] { return frame.shownIndex() == 19; }, 120000) || !wizard.user.seen().isEmpty()) {
        std::fprintf(stderr, "road_bench: the road did not reach the finish page\n");
        return 1;
    }
    const double road = static_cast<double>(clock.elapsed()) / 1000;
    const double w = wizard.settings().routerBootSeconds + CSavePage::kExtraSeconds;
    const double prescribed = kResetPause + kDiscoverWindow + kPageTimers + kSwitchWaits + w + kCheckPauses + kEchoPauses;
    std::printf("road (dynamic address, restart time %d s): %.2f s, of which detection %.2f s\n",
                wizard.settings().routerBootSeconds, road, detection);
    std::printf("prescribed waits: %.2f s (reset %.1f, discovery %.1f, page timers %.2f, switch to automatic %.1f, W %.0f, "
                "check pauses %.1f, echo pauses %.1f)\n",
                prescribed, kResetPause, kDiscoverWindow, kPageTimers, kSwitchWaits, w, kCheckPauses, kEchoPauses);
    std::printf("ratio road / prescribed waits: %.3f (aim: at most 1.05)\n", road / prescribed);
    follower.stop();
    std::printf("longest event on the window thread, in which the window could not paint: %.1f ms (aim: at most 50)\n",
                watch.longestBusyMs());
    std::printf("wake-ups of the window thread: %.1f/s during the discovery (%.1f s), %.1f/s during the restart wait "
                "(%.1f s), %.1f/s over the road; each includes this bench's two 4 Hz lookers\n",
                discovery.rate(), discovery.seconds, restartWait.rate(), restartWait.seconds,
                static_cast<double>(watch.wakeUps()) / watch.seconds());
    wizard.run.close();

    if (argc > 1 && std::string(argv[1]) == "--close") {
        const std::pair<const char*, CInternetCheckPage::Stage> stages[] = {
            {"WAN reading", CInternetCheckPage::Stage::WanReading},
            {"name servers", CInternetCheckPage::Stage::NameServers},
            {"proxy", CInternetCheckPage::Stage::Proxy},
            {"public host", CInternetCheckPage::Stage::Reachability},
        };
        std::vector<double> latencies;
        for (const auto& [name, stage] : stages) {
            const double ms = closeLatencyMs(*lab, stage);
            std::printf("click on Close during the check's %s to the frame closing: %.1f ms\n", name, ms);
            if (ms >= 0)
                latencies.push_back(ms);
        }
        if (!latencies.empty()) {
            std::sort(latencies.begin(), latencies.end());
            std::printf("Close to closed: median %.1f ms, worst %.1f ms (aim: at most 100)\n",
                        latencies[latencies.size() / 2], latencies.back());
        }
    }
    return 0;
}
