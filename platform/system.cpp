#include "platform/system.h"

#include <mutex>
#include <utility>

#include "linux/live_system.h"

namespace platform {

namespace {

std::mutex backendMutex;
std::unique_ptr<System> backend;

}  // namespace

System& current()
{
    std::lock_guard lock(backendMutex);
    if (!backend)
        backend = std::make_unique<LiveSystem>();
    return *backend;
}

std::unique_ptr<System> replaceCurrent(std::unique_ptr<System> system)
{
    std::lock_guard lock(backendMutex);
    return std::exchange(backend, std::move(system));
}

}  // namespace platform
