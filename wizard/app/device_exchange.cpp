#include "app/device_exchange.h"

#include "app/work_gate.h"
#include "client/device_client.h"

namespace device_exchange {

namespace {
// Ends the gate's wait when the client's answer is in.
void wakeOnAnswer(CDeviceClient& client, WorkGate& gate)
{
    client.SetCompletionHook([&gate, ticket = gate.arm()] { gate.signal(ticket); });
}
}  // namespace

QCoro::Task<> reset(CDeviceClient& client, WorkGate& gate)
{
    client.StartReset();
    co_await gate.pause(CDeviceClient::kResetPause);
    client.FinishReset();
}

QCoro::Task<int> discover(CDeviceClient& client, WorkGate& gate, std::vector<DeviceEntry>& devices)
{
    devices.clear();
    if (gate.cancelled())
        co_return 0;
    // Every answer counts until the window closes: nothing ends the wait earlier. A PC with
    // several wired adapters gets a window on each, until the router answers.
    client.StartDiscover();
    do {
        gate.arm();
        co_await gate.until(CDeviceClient::kDiscoverWindow);
    } while (!gate.cancelled() && client.NextDiscoverRound());
    co_return client.FinishDiscover(devices);
}

QCoro::Task<int> get(CDeviceClient& client, WorkGate& gate, std::vector<std::string>& results, unsigned wait)
{
    if (gate.cancelled()) {
        client.AbandonRequest();
        results.clear();
        co_return CDeviceClient::kNoAnswer;
    }
    wakeOnAnswer(client, gate);
    client.StartGet(wait);
    co_await gate.until(std::chrono::milliseconds(wait));
    co_return client.FinishGet(results);
}

QCoro::Task<int> set(CDeviceClient& client, WorkGate& gate)
{
    if (gate.cancelled()) {
        client.AbandonRequest();
        co_return 1;
    }
    wakeOnAnswer(client, gate);
    client.StartSet();
    co_await gate.until(CDeviceClient::kSetWait);
    co_return client.FinishSet();
}

}  // namespace device_exchange
