#pragma once

#include <QString>

// The host to ping for the support site: the host part of its address, without scheme, user
// information, port and path ("https://www.tarvex.example/support/trx-510" gives
// "www.tarvex.example"). A text without a scheme is taken as starting with the host.
QString supportHost(const QString& address);
