/*
 * Keeps a forwarding switch file in step with the WAN state. check verifies that the adapter
 * exists and that the file can be opened. follow writes "1" or "0" only when the state differs
 * from the last one written.
 */
#include "wan_forwarding.h"

#include <fstream>

#include <net/if.h>

WanForwarding::WanForwarding(std::string wanAdapter, std::ostream& log, std::string switchFile)
    : wanAdapter_(std::move(wanAdapter)), log_(log), switchFile_(std::move(switchFile))
{
}

std::string WanForwarding::check() const
{
    if (::if_nametoindex(wanAdapter_.c_str()) == 0)
        return "no WAN adapter named " + wanAdapter_;
    // Opening for append tests whether the file can be written without changing its content.
    if (!std::ofstream(switchFile_, std::ios::app))
        return "cannot switch forwarding (" + switchFile_ + ")";
    return {};
}

bool WanForwarding::write(bool on) const
{
    std::ofstream file(switchFile_);
    file << (on ? "1\n" : "0\n");
    file.flush();
    return static_cast<bool>(file);
}

void WanForwarding::follow(bool wanUp)
{
    if (on_ == wanUp)
        return;
    // After a failed write on_ stays as it was, so the next call tries again.
    if (!write(wanUp)) {
        log_ << "wan: cannot switch forwarding " << (wanUp ? "on" : "off") << " (" << switchFile_ << ")" << std::endl;
        return;
    }
    // The first state is set quietly: only changes are news.
    if (on_.has_value())
        log_ << "wan " << wanAdapter_ << ": " << (wanUp ? "up, forwarding" : "down, not forwarding") << std::endl;
    on_ = wanUp;
}
