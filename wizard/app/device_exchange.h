#pragma once

#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "client/device_entry.h"

class CDeviceClient;
class WorkGate;

// The device client's calls as steps of a page's work: each sends, sleeps in the gate until the
// answer, its wait's end or the cancellation, and collects what came (a request still
// outstanding is abandoned). Results as the blocking calls give them; once the work is
// cancelled nothing is sent and the results are those of no answer.
namespace device_exchange {

QCoro::Task<> reset(CDeviceClient& client, WorkGate& gate);
QCoro::Task<int> discover(CDeviceClient& client, WorkGate& gate, std::vector<DeviceEntry>& devices);
QCoro::Task<int> get(CDeviceClient& client, WorkGate& gate, std::vector<std::string>& results, unsigned wait);
QCoro::Task<int> set(CDeviceClient& client, WorkGate& gate);

}  // namespace device_exchange
