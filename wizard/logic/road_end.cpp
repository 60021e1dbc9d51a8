/*
 * Lists the exit codes of an unattended run with what each means, and maps a notice shown on a
 * page to one of them. endForNotice tests the page and message key in a fixed order, and any
 * pairing that no test takes ends as NotRun.
 */
#include "logic/road_end.h"

#include <array>

namespace {

// Rows stand in enum order, so the row at position k holds the end whose exit code is k.
constexpr std::array<RoadEndRow, 10> kEnds{{
    {RoadEnd::Finished, "the router is set up and the PC reaches the Internet through it"},
    {RoadEnd::NotRun, "the wizard did not run to an end (it could not start, another copy runs, an unexpected message)"},
    {RoadEnd::BadAnswers, "the command line or the answer file is wrong; nothing was sent to the router"},
    {RoadEnd::NoAdapter, "the PC has no wired Ethernet adapter"},
    {RoadEnd::Cable, "a cable is not connected: the PC's to the router, or the router's WAN cable"},
    {RoadEnd::NoRouter, "no TRX-510 answered on the LAN"},
    {RoadEnd::PasswordRefused, "the router refused the administrator password"},
    {RoadEnd::AnswerRefused, "a page refused an answer (the message says which)"},
    {RoadEnd::RouterRefused, "the router refused a request or did not answer it"},
    {RoadEnd::InternetCheck, "the settings were saved but the Internet check failed (the message names the stage)"},
}};

}  // namespace

std::span<const RoadEndRow> roadEnds() { return kEnds; }

RoadEnd endForNotice(int page, std::string_view key)
{
    // A page 7 notice with any other key passes every later test, since 7 lies outside each of
    // their pages, and so ends as NotRun.
    if (page == 7) {
        if (key == "IDS_STRING_NO_ADAPTER")
            return RoadEnd::NoAdapter;
        if (key == "IDS_STRING_CABLE_ERROR")
            return RoadEnd::Cable;
        if (key == "IDS_STRING_NO_DEVICE")
            return RoadEnd::NoRouter;
        if (key == "IDS_STRING_LOGIN_PW_ERROR" || key == "IDS_STRING_WARNING_FACTORY_DEFAULT")
            return RoadEnd::PasswordRefused;
    }
    if (page == 8 && key == "IDS_STRING_WAN_DISCONNECTED")
        return RoadEnd::Cable;
    // The settings pages speak only when they turn an entry down.
    if (page >= 9 && page <= 16)
        return RoadEnd::AnswerRefused;
    // The WAN state readings of the Internet check went unanswered: the router's, not the Internet's.
    if (page == 18 && key == "IDS_STRING_ROUTER_NO_ANSWER")
        return RoadEnd::RouterRefused;
    // As on pages 7 and 8, any other key on page 18, empty included, falls through to NotRun.
    if (page == 18 && (key == "IDS_STRING_DNS_ERROR" || key == "IDS_STRING_PROXY_ERROR" ||
                       key == "IDS_STRING_WAN_DISCONNECTED" || key == "IDS_STRING_WAN_IP_FAIL"))
        return RoadEnd::InternetCheck;
    return RoadEnd::NotRun;
}
