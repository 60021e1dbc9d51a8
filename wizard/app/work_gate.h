#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

// Where a page's work, a coroutine on the window thread, sleeps between its steps: until what it
// waits for is signalled, its deadline passes or the work is cancelled (the page left, the frame
// closed). Nothing polls meanwhile: one timer for the deadline, one queued call for the signal.
// One wait at a time; once cancelled, every wait ends at once until the gate is opened again.
class WorkGate : public QObject {
    Q_OBJECT
public:
    enum class Wake { Signalled, TimedOut, Cancelled };
    static constexpr std::chrono::milliseconds kNoDeadline{-1};

    explicit WorkGate(QObject* parent = nullptr);
    // Cancels and joins the workers still running.
    ~WorkGate() override;
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    class Awaiter {
    public:
        Awaiter(WorkGate& gate, std::chrono::milliseconds deadline) : gate_(gate), deadline_(deadline) {}
        bool await_ready() const noexcept { return gate_.cancelled_ || gate_.signalled_; }
        void await_suspend(std::coroutine_handle<> waiter) { gate_.suspend(waiter, deadline_); }
        Wake await_resume() { return gate_.take(); }

    private:
        WorkGate& gate_;
        std::chrono::milliseconds deadline_;
    };

    // A new ticket: from now on only signal(ticket) ends the next wait.
    std::uint64_t arm();
    // Waits for the signal of the last ticket armed, the deadline or the cancellation.
    Awaiter until(std::chrono::milliseconds deadline) { return Awaiter(*this, deadline); }
    // Sleeps for the duration; true unless cancelled meanwhile.
    QCoro::Task<bool> pause(std::chrono::milliseconds duration);

    // From any thread: ends the wait armed with ticket (later, on the window thread).
    void signal(std::uint64_t ticket);

    void cancel();
    void reopen();
    bool cancelled() const { return cancelled_; }
    // Joins the workers of cancelled waits (they finish their blocking call first).
    void joinWorkers();
    std::size_t runningWorkers() const { return workers_.size(); }

    // Runs work, which blocks for seconds (echo requests, netsh, the network binding), on a
    // thread of its own; the result, or nothing when the wait was cancelled. Pass a named
    // callable: GCC 12 destroys a lambda temporary of a co_await expression twice.
    template <typename Work>
    auto run(Work work) -> QCoro::Task<std::optional<std::conditional_t<std::is_void_v<std::invoke_result_t<Work>>, bool,
                                                                          std::invoke_result_t<Work>>>>
    {
        using Result = std::invoke_result_t<Work>;
        using Value = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        auto slot = std::make_shared<std::optional<Value>>();
        const std::uint64_t ticket = arm();
        workers_.emplace_back(ticket, std::thread([this, slot, ticket, work = std::move(work)]() mutable {
                                  if constexpr (std::is_void_v<Result>) {
                                      work();
                                      *slot = true;
                                  } else {
                                      *slot = work();
                                  }
                                  signal(ticket);
                              }));
        const Wake wake = co_await until(kNoDeadline);
        if (wake != Wake::Signalled)
            co_return std::nullopt;
        join(ticket);
        co_return std::move(*slot);
    }

private:
    void suspend(std::coroutine_handle<> waiter, std::chrono::milliseconds deadline);
    Wake take();
    void wake(Wake how);
    void join(std::uint64_t ticket);

    QTimer deadline_;
    std::coroutine_handle<> waiter_;
    Wake wake_ = Wake::TimedOut;
    std::uint64_t ticket_ = 0;
    bool signalled_ = false;
    bool cancelled_ = false;
    std::vector<std::pair<std::uint64_t, std::thread>> workers_;
};
