#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that lets one waiter through per signal and then closes again by itself.
class AutoResetEvent {
public:
    void Set();
    void Reset();

    // True when the event was signalled within the time-out; the signal is then consumed.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};
