/*
 * Three ways of waiting on the window thread while painting goes on: each loop alternates short
 * waits or sleeps with processEvents calls capped at 5 ms that leave user input queued.
 */
#include "app/gui_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>

#include "client/auto_reset_event.h"

bool waitKeepingWindowsAlive(AutoResetEvent& event, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (event.Wait(std::chrono::milliseconds(5)))
            return true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        // Past the deadline the event gets one last check without waiting, so a signal raised
        // during the final processEvents still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return event.Wait(std::chrono::milliseconds(0));
    }
}

void pauseKeepingWindowsAlive(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(2);
    }
}

void runKeepingWindowsAlive(const std::function<void()>& work)
{
    AutoResetEvent finished;
    std::thread worker([&] {
        work();
        finished.Set();
    });
    // Loops in 100 ms slices until the worker sets the event, so join only reaps a finished
    // thread.
    while (!waitKeepingWindowsAlive(finished, std::chrono::milliseconds(100))) {
    }
    worker.join();
}
