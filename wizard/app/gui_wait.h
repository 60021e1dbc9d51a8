#pragma once

#include <chrono>
#include <functional>

class AutoResetEvent;

// Waits for the event while the windows keep painting and their timers keep running; the
// user's input waits until the call returns.
bool waitKeepingWindowsAlive(AutoResetEvent& event, std::chrono::milliseconds timeout);

// Lets the windows paint for a while (the frame's pauses during a language change).
void pauseKeepingWindowsAlive(std::chrono::milliseconds duration);

// Runs work that blocks for seconds (echo requests, netsh) on a thread of its own, while the
// windows keep painting; returns once it is done.
void runKeepingWindowsAlive(const std::function<void()>& work);
