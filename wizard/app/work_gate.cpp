/*
 * Suspends one coroutine at a time and resumes it through wake with a reason: the queued signal of
 * the current ticket, the single-shot deadline timer, or cancel. take decides which reason the
 * coroutine sees, and cancellation outranks a pending signal. Blocking work runs on threads kept
 * in workers_ by ticket; each is joined when its result is taken, or later by joinWorkers or the
 * destructor.
 */
#include "app/work_gate.h"

#include <algorithm>

WorkGate::WorkGate(QObject* parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] { wake(Wake::TimedOut); });
}

WorkGate::~WorkGate()
{
    cancel();
    for (auto& [ticket, worker] : workers_)
        worker.join();
}

std::uint64_t WorkGate::arm()
{
    // A signal left over from the previous ticket must not end the new wait.
    signalled_ = false;
    return ++ticket_;
}

QCoro::Task<bool> WorkGate::pause(std::chrono::milliseconds duration)
{
    // Nothing signals this fresh ticket, so only the deadline or a cancel ends the wait.
    arm();
    co_return co_await until(duration) != Wake::Cancelled;
}

void WorkGate::signal(std::uint64_t ticket)
{
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            // Stale tickets are dropped: if arm returned 5 and then 6, signal(5) does nothing.
            if (ticket != ticket_)
                return;
            if (waiter_)
                wake(Wake::Signalled);
            else
                signalled_ = true;  // before the work came to wait for it
        },
        Qt::QueuedConnection);
}

void WorkGate::suspend(std::coroutine_handle<> waiter, std::chrono::milliseconds deadline)
{
    waiter_ = waiter;
    // A negative deadline such as kNoDeadline starts no timer.
    if (deadline >= std::chrono::milliseconds::zero())
        deadline_.start(deadline);
}

WorkGate::Wake WorkGate::take()
{
    if (cancelled_)
        return Wake::Cancelled;
    if (signalled_) {
        signalled_ = false;
        return Wake::Signalled;
    }
    return wake_;
}

void WorkGate::wake(Wake how)
{
    deadline_.stop();
    if (!waiter_)
        return;
    wake_ = how;
    std::exchange(waiter_, {}).resume();
}

void WorkGate::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    ++ticket_;  // signals still under way end nothing
    wake(Wake::Cancelled);
}

void WorkGate::reopen()
{
    cancelled_ = false;
    signalled_ = false;
}

void WorkGate::joinWorkers()
{
    for (auto& [ticket, worker] : workers_)
        worker.join();
    workers_.clear();
}

void WorkGate::join(std::uint64_t ticket)
{
    const auto found = std::find_if(workers_.begin(), workers_.end(), [ticket](const auto& w) { return w.first == ticket; });
    if (found == workers_.end())
        return;
    found->second.join();
    workers_.erase(found);
}
