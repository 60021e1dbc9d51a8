/*
 * Builds and reads the protocol's datagrams. Each has a fixed header (magic, opcode, sequence, a
 * big-endian 16-bit total length, flags, a 16-byte HMAC-MD5 digest, MAC and version) followed by
 * an attribute area. Each entry in that area is an ID length byte, the ID, a big-endian 16-bit
 * entry length and the value. encodeDatagram writes a datagram from an AttributeList. A receiver
 * checks the header with checkDatagram, the digest with digestMatches, and decodes the area with
 * the decoder for its opcode.
 */
#include "datagram.h"

#include <algorithm>
#include <cstring>

#include "md5.h"

namespace vexo {

namespace {

constexpr std::size_t kOffsetOpcode = 4;
constexpr std::size_t kOffsetSequence = 5;
constexpr std::size_t kOffsetLength = 6;
constexpr std::size_t kOffsetFlags = 10;
constexpr std::size_t kOffsetDigest = 12;
constexpr std::size_t kDigestSize = 16;
constexpr std::size_t kOffsetMac = 28;
constexpr std::size_t kOffsetVersion = 34;
constexpr std::size_t kSetResponseAreaSize = 6;

std::uint16_t readBigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void writeBigEndian16(std::uint8_t* p, std::size_t value)
{
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

std::uint16_t lengthField(std::span<const std::uint8_t> datagram)
{
    return readBigEndian16(datagram.data() + kOffsetLength);
}

// The digest is computed over a copy with the digest field zeroed, matching encodeDatagram, which
// hashes while that field is still zero.
Md5Digest datagramDigest(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> key)
{
    std::vector<std::uint8_t> zeroed(datagram.begin(), datagram.end());
    std::fill_n(zeroed.begin() + kOffsetDigest, kDigestSize, std::uint8_t{0});
    return hmacMd5(key, zeroed);
}

// One entry of an attribute area as it stands in the datagram.
struct RawEntry {
    std::size_t idOffset;
    std::size_t idLength;
    std::size_t entryLength;
};

// Reads the entry at offset: its idLength byte, ID and entryLength must lie inside the datagram
// and entryLength must cover at least the entry's own ID and length fields.
std::optional<RawEntry> readEntry(std::span<const std::uint8_t> datagram, std::size_t offset)
{
    if (offset >= datagram.size())
        return std::nullopt;
    const std::size_t idLength = datagram[offset];
    if (offset + 1 + idLength + 2 > datagram.size())
        return std::nullopt;
    const std::size_t entryLength = readBigEndian16(datagram.data() + offset + 1 + idLength);
    // The 3 covers the ID length byte and the two length bytes, so idLength 2 with entryLength 9
    // leaves a 4-byte value. Anything below idLength + 3 would give a negative value length.
    if (entryLength < idLength + 3)
        return std::nullopt;
    return RawEntry{offset + 1, idLength, entryLength};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeDatagram(const AttributeList& list, std::uint8_t opcode,
                                                        std::uint8_t sequence, std::uint8_t resultCode,
                                                        const Security& security)
{
    std::size_t areaSize = 0;
    // A set response carries a fixed six-byte area left all zero, and a discover request carries
    // none. A get request's entries leave out their values, so an attribute with a 2-byte ID and a
    // 4-byte value takes 9 bytes in a set request but 5 in a get request.
    if (opcode == kSetResponse) {
        areaSize = kSetResponseAreaSize;
    } else if (opcode != kDiscoverRequest) {
        for (const Attribute& a : list.attributes)
            areaSize += 3 + a.id.size() + (opcode == kGetRequest ? 0 : a.value.size());
    }
    const std::size_t length = kHeaderSize + areaSize;
    // A datagram that would exceed the send buffer yields nullopt rather than a truncated one.
    if (length > kSendBufferSize)
        return std::nullopt;

    std::vector<std::uint8_t> datagram(length, 0);
    std::uint8_t* p = datagram.data();
    std::memcpy(p, list.magic.data(), list.magic.size());
    p[kOffsetOpcode] = opcode;
    p[kOffsetSequence] = sequence;
    writeBigEndian16(p + kOffsetLength, length);
    switch (security.mode) {
    // Authenticated mode sets bit 4, which checkDatagram reads back as part of authFlag;
    // bare-flags mode sends no result code.
    case kSecurityAuthenticated: p[kOffsetFlags] = static_cast<std::uint8_t>((resultCode & 0x0F) | 0x10); break;
    case kSecurityBareFlags: p[kOffsetFlags] = 0; break;
    default: p[kOffsetFlags] = resultCode & 0x0F; break;
    }
    std::memcpy(p + kOffsetMac, list.mac.data(), list.mac.size());
    p[kOffsetVersion] = list.version;

    if (opcode != kDiscoverRequest && opcode != kSetResponse) {
        std::size_t offset = kHeaderSize;
        for (const Attribute& a : list.attributes) {
            p[offset++] = static_cast<std::uint8_t>(a.id.size());
            std::copy(a.id.begin(), a.id.end(), p + offset);
            offset += a.id.size();
            // A get request's entries are short, but their length still counts the value.
            writeBigEndian16(p + offset, a.id.size() + a.value.size() + 3);
            offset += 2;
            if (opcode != kGetRequest) {
                std::copy(a.value.begin(), a.value.end(), p + offset);
                offset += a.value.size();
            }
        }
    }

    // The digest field is still zero here, so the HMAC covers the whole datagram with that field
    // blank, as digestMatches expects; other modes leave the field zero.
    if (security.mode == kSecurityAuthenticated) {
        const Md5Digest digest = hmacMd5(security.key, datagram);
        std::copy(digest.begin(), digest.end(), p + kOffsetDigest);
    }
    return datagram;
}

std::optional<DatagramHeader> checkDatagram(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() < kHeaderSize)
        return std::nullopt;
    // Accepts only the exact magic, a length field equal to the received size and the current
    // version; the digest is not checked here.
    if (!std::equal(kMagic.begin(), kMagic.end(), datagram.begin()))
        return std::nullopt;
    if (lengthField(datagram) != datagram.size())
        return std::nullopt;
    if (datagram[kOffsetVersion] != kProtocolVersion)
        return std::nullopt;

    DatagramHeader header;
    header.opcode = datagram[kOffsetOpcode];
    header.sequence = datagram[kOffsetSequence];
    header.resultCode = datagram[kOffsetFlags] & 0x0F;
    header.authFlag = (datagram[kOffsetFlags] >> 4) & 0x07;
    std::copy_n(datagram.begin() + kOffsetMac, header.mac.size(), header.mac.begin());
    return header;
}

bool digestMatches(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> key)
{
    if (datagram.size() < kHeaderSize)
        return false;
    const Md5Digest expected = datagramDigest(datagram, key);
    return std::equal(expected.begin(), expected.end(), datagram.begin() + kOffsetDigest);
}

std::optional<std::vector<Attribute>> decodeSetRequest(std::span<const std::uint8_t> datagram)
{
    std::vector<Attribute> attributes;
    std::size_t offset = kHeaderSize;
    // Entries must tile the area exactly. An entry that is unreadable or runs past the end rejects
    // the whole datagram, so the offset cannot step beyond the size.
    while (offset != datagram.size()) {
        const auto entry = readEntry(datagram, offset);
        if (!entry || offset + entry->entryLength > datagram.size())
            return std::nullopt;
        const auto id = datagram.subspan(entry->idOffset, entry->idLength);
        const auto value = datagram.subspan(entry->idOffset + entry->idLength + 2,
                                            entry->entryLength - entry->idLength - 3);
        attributes.push_back({{id.begin(), id.end()}, {value.begin(), value.end()}});
        offset += entry->entryLength;
    }
    return attributes;
}

std::optional<std::vector<Attribute>> decodeGetRequest(std::span<const std::uint8_t> datagram)
{
    // Each short entry is idLength + 3 bytes, while the remaining length drops by its
    // entryLength: the two agree for every get request a client builds (empty values).
    std::vector<Attribute> attributes;
    std::size_t offset = kHeaderSize;
    std::size_t remaining = datagram.size() - kHeaderSize;
    while (remaining != 0) {
        const auto entry = readEntry(datagram, offset);
        if (!entry || entry->entryLength > remaining)
            return std::nullopt;
        const auto id = datagram.subspan(entry->idOffset, entry->idLength);
        attributes.push_back({{id.begin(), id.end()}, {}});
        // The offset advances by the short entry's size while remaining drops by the declared
        // length. The loop ends when the declared lengths sum to the area size, and the check
        // against remaining keeps it from passing zero.
        offset += entry->idLength + 3;
        remaining -= entry->entryLength;
    }
    return attributes;
}

bool decodeResponseInto(std::span<const std::uint8_t> datagram, AttributeList& list)
{
    // The entries must tile the attribute area exactly; otherwise the datagram is dropped.
    for (std::size_t offset = kHeaderSize; offset != datagram.size();) {
        const auto entry = readEntry(datagram, offset);
        if (!entry || offset + entry->entryLength > datagram.size())
            return false;
        offset += entry->entryLength;
    }

    // In-order walk: an entry is compared with the request's attributes one after another by the
    // attribute's own ID bytes; a mismatch leaves the cursor on the entry for the next attribute.
    std::vector<std::pair<std::size_t, std::span<const std::uint8_t>>> filled;
    std::size_t cursor = kHeaderSize;
    for (std::size_t index = 0; index < list.attributes.size(); ++index) {
        const std::vector<std::uint8_t>& id = list.attributes[index].id;
        // An attribute whose ID cannot fit at the cursor, or whose bytes differ there, is skipped
        // and keeps its old value and answered flag. The ID is compared with the bytes after the
        // entry's length byte, not with that byte itself.
        if (cursor + 1 + id.size() + 2 > datagram.size())
            continue;
        if (!std::equal(id.begin(), id.end(), datagram.begin() + static_cast<std::ptrdiff_t>(cursor + 1)))
            continue;
        const std::size_t entryLength = readBigEndian16(datagram.data() + cursor + 1 + id.size());
        // A matched entry whose length is too short or runs past the end fails the whole decode
        // before the list is touched.
        if (entryLength < id.size() + 3 || cursor + entryLength > datagram.size())
            return false;
        filled.emplace_back(index, datagram.subspan(cursor + 1 + id.size() + 2, entryLength - id.size() - 3));
        cursor += entryLength;
    }

    // Copy first, then commit, so that running out of memory leaves the list as it was.
    std::vector<std::vector<std::uint8_t>> values;
    values.reserve(filled.size());
    for (const auto& [index, value] : filled)
        values.emplace_back(value.begin(), value.end());
    // swap moves each copied value in without allocating, so this loop cannot fail partway
    // through.
    for (std::size_t k = 0; k < filled.size(); ++k) {
        list.attributes[filled[k].first].value.swap(values[k]);
        list.attributes[filled[k].first].answered = true;
    }
    return true;
}

// Maps result codes 0 to 3 to statuses 0, 5, 2 and 6; every other code maps to 7.
std::uint8_t statusForResultCode(std::uint8_t resultCode)
{
    switch (resultCode) {
    case 0: return 0;
    case 1: return 5;
    case 2: return 2;
    case 3: return 6;
    default: return 7;
    }
}

}  // namespace vexo
