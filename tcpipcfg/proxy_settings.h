/*
 * Declares the proxy and autoconfig read and write operations behind the C exports; each returns a
 * TCPIP status code.
 */
#pragma once

#include "tavcor.h"

namespace platform {
class System;
}

namespace tavcor {

int32_t readProxyTable(platform::System& system, ProxyTable* out);
int32_t writeProxyTable(platform::System& system, const ProxyTable& in);
int32_t readAutoconfigTable(platform::System& system, AutoconfigTable& out);
int32_t writeAutoconfigTable(platform::System& system, const AutoconfigTable& in);

}  // namespace tavcor
