#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "attribute_list.h"

// The VEXO datagram: a 36-byte header and an attribute area, optionally authenticated with an
// HMAC-MD5 digest over the whole datagram.

namespace vexo {

inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kSendBufferSize = 8192;
inline constexpr std::size_t kReceiveBufferSize = 8912;
inline constexpr std::uint16_t kDevicePort = 64512;

enum Opcode : std::uint8_t {
    kDiscoverRequest = 1,
    kDiscoverResponse = 2,
    kSetRequest = 3,
    kSetResponse = 4,
    kGetRequest = 5,
    kGetResponse = 6,
};

inline bool isRequest(std::uint8_t opcode)
{
    return opcode == kDiscoverRequest || opcode == kSetRequest || opcode == kGetRequest;
}

enum SecurityMode : std::uint8_t {
    kSecurityNone = 0,
    kSecurityAuthenticated = 1,
    kSecurityBareFlags = 2,
};

struct Security {
    std::uint8_t mode = kSecurityNone;
    std::vector<std::uint8_t> key;
};

// Builds the datagram of one message from a list. Nothing when it would not fit the send buffer.
std::optional<std::vector<std::uint8_t>> encodeDatagram(const AttributeList& list, std::uint8_t opcode,
                                                        std::uint8_t sequence, std::uint8_t resultCode,
                                                        const Security& security);

struct DatagramHeader {
    std::uint8_t opcode = 0;
    std::uint8_t sequence = 0;
    std::uint8_t resultCode = 0;  // flags bits 0-3
    std::uint8_t authFlag = 0;    // flags bits 4-6
    MacAddress mac{};
};

// The receive checks: size, magic, length field equal to the bytes received, version 2.
std::optional<DatagramHeader> checkDatagram(std::span<const std::uint8_t> datagram);

// Recomputes the digest of a received datagram with the key and compares it with the one it
// carries.
bool digestMatches(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> key);

// The attributes of a set request (full entries) or a get request (short entries, empty
// values). Nothing when an entry is malformed or the entries do not add up to the length.
std::optional<std::vector<Attribute>> decodeSetRequest(std::span<const std::uint8_t> datagram);
std::optional<std::vector<Attribute>> decodeGetRequest(std::span<const std::uint8_t> datagram);

// Fills the values of the request's list from a response, walking the list and the response's
// entries in order. False, and the list untouched, when the attribute area is malformed.
bool decodeResponseInto(std::span<const std::uint8_t> datagram, AttributeList& list);

// The status an exchange ends with for a response's result code.
std::uint8_t statusForResultCode(std::uint8_t resultCode);

}  // namespace vexo
