/*
 * Takes the host's operating-system version from the platform layer when COSVersion is built
 * without one.
 */
#include "logic/os_version.h"

#include "platform/system.h"

COSVersion::COSVersion() : version_(platform::current().operatingSystem().version()) {}
