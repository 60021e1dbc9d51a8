#include <gtest/gtest.h>

#include <QTimer>

#include <thread>

#include "app/gui_wait.h"
#include "client/auto_reset_event.h"

// The device client's waits on the window thread: timers keep running while it waits.
TEST(GuiWait, KeepsTimersRunningUntilTheEventOrTheTimeOut)
{
    AutoResetEvent event;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        event.Set();
    });
    EXPECT_TRUE(waitKeepingWindowsAlive(event, std::chrono::milliseconds(5000)));
    signaller.join();
    EXPECT_GE(ticks, 3);

    ticks = 0;
    EXPECT_FALSE(waitKeepingWindowsAlive(event, std::chrono::milliseconds(100)));  // the signal was consumed
    EXPECT_GE(ticks, 2);

    event.Set();  // already signalled: no waiting at all
    EXPECT_TRUE(waitKeepingWindowsAlive(event, std::chrono::milliseconds(0)));
}
