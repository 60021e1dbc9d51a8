#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "app/work_gate.h"

using namespace std::chrono_literals;

namespace {

struct Ending {
    const char* name;
    std::chrono::milliseconds deadline;
    bool signalled;  // from another thread, after a while
    bool cancelled;  // on the window thread, after a while
    WorkGate::Wake expected;
};

void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

class GateEnding : public ::testing::TestWithParam<Ending> {};

QCoro::Task<> waitOnce(WorkGate& gate, std::chrono::milliseconds deadline, std::optional<WorkGate::Wake>& woke)
{
    woke = co_await gate.until(deadline);
}

}  // namespace

// A wait ends by what it waits for, its deadline or the cancellation, while the window thread's
// timers keep running.
TEST_P(GateEnding, EndsByItsCause)
{
    const Ending& ending = GetParam();
    WorkGate gate;
    const std::uint64_t ticket = gate.arm();
    std::optional<WorkGate::Wake> woke;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    std::thread signaller([&] {
        if (!ending.signalled)
            return;
        std::this_thread::sleep_for(100ms);
        gate.signal(ticket);
    });
    if (ending.cancelled)
        QTimer::singleShot(100ms, &gate, &WorkGate::cancel);
    waitOnce(gate, ending.deadline, woke);
    EXPECT_FALSE(woke.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return woke.has_value(); }, 10000));
    signaller.join();
    EXPECT_EQ(woke, ending.expected);
    EXPECT_GE(ticks, 3);
    // Once cancelled, every later wait ends at once.
    waitOnce(gate, 10s, woke);
    if (ending.cancelled) {
        EXPECT_EQ(woke, WorkGate::Wake::Cancelled);
    }
    gate.cancel();
}

INSTANTIATE_TEST_SUITE_P(
    WorkGate, GateEnding,
    ::testing::Values(Ending{"signal", 10s, true, false, WorkGate::Wake::Signalled},
                      Ending{"deadline", 150ms, false, false, WorkGate::Wake::TimedOut},
                      Ending{"cancel", 10s, false, true, WorkGate::Wake::Cancelled},
                      Ending{"cancelWithoutDeadline", WorkGate::kNoDeadline, false, true, WorkGate::Wake::Cancelled}),
    [](const auto& row) { return std::string(row.param.name); });

// A signal of an earlier ticket, arriving late, ends no later wait; one that came before the wait
// began ends it at once.
TEST(WorkGate, OnlyTheLastTicketEndsTheWait)
{
    WorkGate gate;
    const std::uint64_t old = gate.arm();
    gate.arm();
    gate.signal(old);
    std::optional<WorkGate::Wake> woke;
    waitOnce(gate, 300ms, woke);
    EXPECT_TRUE(QTest::qWaitFor([&] { return woke.has_value(); }, 10000));
    EXPECT_EQ(woke, WorkGate::Wake::TimedOut);

    const std::uint64_t current = gate.arm();
    gate.signal(current);
    QCoreApplication::processEvents();  // delivered before anybody waits
    woke.reset();
    waitOnce(gate, 10s, woke);
    EXPECT_EQ(woke, WorkGate::Wake::Signalled);
}

namespace {
QCoro::Task<> runOnce(WorkGate& gate, std::atomic<bool>& release, std::optional<std::optional<int>>& result)
{
    const auto work = [&release] {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return 42;
    };
    result = co_await gate.run(work);
}
}  // namespace

// A worker's result reaches the work; a cancelled wait ends at once with nothing, and the worker
// still running is joined by the gate, not left behind.
TEST(WorkGate, RunsWorkersAndLeavesNoneBehind)
{
    std::atomic<bool> release{true};
    std::optional<std::optional<int>> result;
    {
        WorkGate gate;
        runOnce(gate, release, result);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        EXPECT_EQ(*result, 42);
        EXPECT_EQ(gate.runningWorkers(), 0U);

        release = false;
        result.reset();
        runOnce(gate, release, result);
        gate.cancel();
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(gate.runningWorkers(), 1U);
        release = true;
    }
}
