/*
 * Lays out a VEXO datagram byte by byte: a fixed header, then either the entries or rawArea.
 * Afterwards it patches in the total length and, when a key is given, an HMAC-MD5 digest over the
 * whole datagram.
 */
#pragma once

// Hand-built VEXO datagrams for tests, independent of the library's own encoder; the digest comes
// from OpenSSL.

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes hmacMd5(const Bytes& key, const Bytes& message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    // An empty key still gets a non-null pointer; the length passed stays zero.
    static const unsigned char emptyKey = 0;
    HMAC(EVP_md5(), key.empty() ? &emptyKey : key.data(), static_cast<int>(key.size()), message.data(),
         message.size(), out, &outLength);
    return Bytes(out, out + outLength);
}

inline Bytes md5(const Bytes& message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    EVP_Digest(message.data(), message.size(), out, &outLength, EVP_md5(), nullptr);
    return Bytes(out, out + outLength);
}

struct WireEntry {
    Bytes id;
    Bytes value;
};

struct WireMessage {
    std::uint8_t opcode = 2;
    std::uint8_t sequence = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 6> mac{0x02, 0, 0x5E, 0, 0, 2};
    std::uint8_t version = 2;
    std::vector<WireEntry> entries;
    bool shortEntries = false;  // get requests carry no value bytes
    Bytes rawArea;               // used instead of entries when not empty

    // Layout is 28 header bytes, 6 MAC bytes, the version and a zero byte, so the entry area
    // starts at offset 36.
    Bytes encode(const Bytes* digestKey = nullptr) const
    {
        Bytes d = {0x09, 0x2B, 0x13, 0x38, opcode, sequence, 0, 0, 0, 0, flags, 0};
        d.resize(28, 0);
        d.insert(d.end(), mac.begin(), mac.end());
        d.push_back(version);
        d.push_back(0);
        if (!rawArea.empty()) {
            d.insert(d.end(), rawArea.begin(), rawArea.end());
        } else {
            for (const WireEntry& e : entries) {
                // Each entry is an id length byte, the id, a big-endian length counting id, value
                // and these three bytes, then the value. For example, id "ab" with value "xyz"
                // gives 8 (00 08). With shortEntries the value is left out but still counted.
                const std::size_t entryLength = e.id.size() + e.value.size() + 3;
                d.push_back(static_cast<std::uint8_t>(e.id.size()));
                d.insert(d.end(), e.id.begin(), e.id.end());
                d.push_back(static_cast<std::uint8_t>(entryLength >> 8));
                d.push_back(static_cast<std::uint8_t>(entryLength));
                if (!shortEntries)
                    d.insert(d.end(), e.value.begin(), e.value.end());
            }
        }
        // The total length goes big-endian into bytes 6 and 7 before any digest is taken, so the
        // digest covers it.
        d[6] = static_cast<std::uint8_t>(d.size() >> 8);
        d[7] = static_cast<std::uint8_t>(d.size());
        if (digestKey != nullptr) {
            // Computed while bytes 12 to 27 are still zero, then its 16 bytes overwrite them.
            const Bytes digest = hmacMd5(*digestKey, d);
            std::copy(digest.begin(), digest.end(), d.begin() + 12);
        }
        return d;
    }
};

}  // namespace testsupport
