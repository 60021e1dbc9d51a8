#pragma once

#include <optional>
#include <string>

#include "tavcor.h"

namespace platform {
class System;
}

namespace tavcor {

// The name-server text that the registry holds for the adapter, when there is a usable one.
std::optional<std::string> registryNameServers(platform::System& system, const std::string& adapterName);

// Reads the adapter's settings into out (unchanged on failure). With dhcpServer given, the
// extended read: name servers from the host parameters alone when name resolution is off, and
// the DHCP server of the lease.
int32_t readTcpipParam(platform::System& system, const std::string& adapterName, TcpipParam& out,
                       std::string* dhcpServer = nullptr);

// Copies text into a 16-byte address field, cut to 15 characters.
void setAddressText(TcpipAddressText& field, const std::string& text);
std::string addressText(const TcpipAddressText& field);

}  // namespace tavcor
