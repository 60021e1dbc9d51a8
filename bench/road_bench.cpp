// One whole road in the Internet lab, timed: from Quick Install to the finish page, against the
// sum of the waits that the wizard prescribes on that road. Run it through bench/road, which
// makes the lab.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "app/control_id.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "pages/connection_type_page.h"
#include "pages/save_page.h"

namespace {

constexpr double kDiscoverWindow = 5.0;
constexpr double kResetPause = 0.5;               // the device client's pause before the discovery
constexpr double kSwitchWaits = 5.0 + 1.0;        // libtavcor's waits for netsh when it switches the PC
constexpr double kPageTimers = 0.5 + 0.5 + 0.05;  // detection, WAN detection, save page start
constexpr double kCheckPauses = 1.0 + 1.0;        // after the name servers, before the finish page
constexpr double kEchoPauses = (4 + 3) * 0.5;     // after each answered raw echo: name server, public host

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const auto lab = emulatortest::peerLab();
    if (!lab) {
        std::fprintf(stderr, "road_bench: run it through bench/road, which makes the network lab\n");
        return 2;
    }
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    nlohmann::json pc = profile("xp");
    pc["adapters"][0]["dhcpServer"] = {{"server", "192.0.2.2"}, {"address", "192.0.2.1"}, {"mask", "255.255.255.0"},
                                       {"gateway", "192.0.2.2"}, {"dns", {"198.51.100.53", "198.51.100.54"}}};
    LabWizard wizard(*lab, pc);
    if (!wizard.startRouter({{"groups", {10, 11}}, {"restart_seconds", 2}, {"isp", {{"type", "dhcp"}}}}))
        return 1;
    CWizardDlg& frame = wizard.open();

    QElapsedTimer clock;
    clock.start();
    wizard.walkToDetection();
    if (!wizard.settlesOn(9)) {
        std::fprintf(stderr, "road_bench: the detection did not reach the connection type\n");
        return 1;
    }
    const double detection = static_cast<double>(clock.elapsed()) / 1000;
    // The person's choice takes no time here; the rest of the road is the wizard's.
    findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kDynamic)->click();
    frame.button(CWizardDlg::kNext)->click();
    if (!waitUntil([&] { return frame.shownIndex() == 19; }, 120000) || !wizard.user.seen().isEmpty()) {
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
    wizard.run.close();
    return 0;
}
