#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vexo.h"

namespace testsupport {

// What one callback of the library reported.
struct Report {
    int opcode = 0;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> attributes;  // ID bytes and value bytes as text
    std::thread::id thread;
    std::vector<bool> valuePointers;  // per attribute: the walk gave a value pointer (not null)
};

inline std::vector<std::pair<std::string, std::string>> attributesOf(AttributeList* list)
{
    std::vector<std::pair<std::string, std::string>> out;
    VEXO_WalkThroughAttributeList(
        list,
        [](void* user, AttributeList*, int idLength, const unsigned char* id, int valueLength,
           const unsigned char* value) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(user)->emplace_back(
                std::string(reinterpret_cast<const char*>(id), static_cast<std::size_t>(idLength)),
                std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueLength)));
            return 0;
        },
        &out);
    return out;
}

inline std::vector<bool> valuePointersOf(AttributeList* list)
{
    std::vector<bool> out;
    VEXO_WalkThroughAttributeList(
        list,
        [](void* user, AttributeList*, int, const unsigned char*, int, const unsigned char* value) {
            static_cast<std::vector<bool>*>(user)->push_back(value != nullptr);
            return 0;
        },
        &out);
    return out;
}

// Collects the callbacks of requests (userData = the recorder) from whatever thread they come.
class CallbackRecorder {
public:
    static int callback(VEXOService*, void* userData, int opcode, AttributeList* list)
    {
        auto* self = static_cast<CallbackRecorder*>(userData);
        Report report{opcode, VEXO_GetResponseCode(list), attributesOf(list), std::this_thread::get_id(),
                      valuePointersOf(list)};
        // Notified under the lock: the recorder may be gone as soon as the waiter sees the report.
        std::lock_guard lock(self->mutex_);
        self->reports_.push_back(std::move(report));
        self->changed_.notify_all();
        return 0;
    }

    // Waits until at least `count` reports have arrived; returns what has arrived by then.
    std::vector<Report> waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return reports_.size() >= count; });
        return reports_;
    }

    std::vector<Report> reports()
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

}  // namespace testsupport
