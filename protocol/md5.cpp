/*
 * Computes MD5 digests in pieces and builds HMAC-MD5 on them. update gathers input into 64-byte
 * blocks in buffer_ and passes each full block to compress, which mixes it into the four state
 * words. finish pushes the padding and the bit length through update, so the last block takes the
 * same path, then writes out the state as the 16-byte digest. hmacMd5 turns the key into one
 * 64-byte block and runs two Md5 objects, the inner over the message and the outer over the inner
 * digest. finish alters length_ and state_, so one object yields one digest.
 */
#include "md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vexo {

namespace {

// memcpy lets a block start at any address, which matters because update compresses straight from
// the caller's buffer. The static_assert makes a big-endian build fail to compile instead of
// reading wrong words.
inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);  // MD5 words are little-endian, as is every host we build for
    static_assert(std::endian::native == std::endian::little);
    return v;
}

// n must lie in 1..31, since a shift by 32 is undefined; the steps below use shifts from 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// f picks, bit by bit, y where x is 1 and z where x is 0, the same as (x & y) | (~x & z). For x=1,
// y=1, z=0 it gives 0^(1&1)=1, the y bit. g selects in the same way with z as selector, taking x
// over y.
inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t g(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (z & (x ^ y)); }
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t i(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

}  // namespace

// a is assigned in place, so the callers rotate the roles of a, b, c and d from line to line, and
// each group of four steps updates each variable once.
#define MD5_STEP(fn, a, b, c, d, word, constant, shift) \
    a = b + rotl(a + fn(b, c, d) + (word) + (constant), shift)

Md5::Md5() : state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

// Runs four rounds of 16 steps on one block. Round one takes the words in order; the later rounds
// step through them by 5, 3 and 7 modulo 16. g starts at 1 (1, 6, 11, 0, ...), h at 5 (5, 8, 11,
// 14, 1, ...) and i at 0 (0, 7, 14, 5, ...).
void Md5::compress(const std::uint8_t* block)
{
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = load32(block + 4 * k);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

    MD5_STEP(f, a, b, c, d, x[0], 0xd76aa478u, 7);
    MD5_STEP(f, d, a, b, c, x[1], 0xe8c7b756u, 12);
    MD5_STEP(f, c, d, a, b, x[2], 0x242070dbu, 17);
    MD5_STEP(f, b, c, d, a, x[3], 0xc1bdceeeu, 22);
    MD5_STEP(f, a, b, c, d, x[4], 0xf57c0fafu, 7);
    MD5_STEP(f, d, a, b, c, x[5], 0x4787c62au, 12);
    MD5_STEP(f, c, d, a, b, x[6], 0xa8304613u, 17);
    MD5_STEP(f, b, c, d, a, x[7], 0xfd469501u, 22);
    MD5_STEP(f, a, b, c, d, x[8], 0x698098d8u, 7);
    MD5_STEP(f, d, a, b, c, x[9], 0x8b44f7afu, 12);
    MD5_STEP(f, c, d, a, b, x[10], 0xffff5bb1u, 17);
    MD5_STEP(f, b, c, d, a, x[11], 0x895cd7beu, 22);
    MD5_STEP(f, a, b, c, d, x[12], 0x6b901122u, 7);
    MD5_STEP(f, d, a, b, c, x[13], 0xfd987193u, 12);
    MD5_STEP(f, c, d, a, b, x[14], 0xa679438eu, 17);
    MD5_STEP(f, b, c, d, a, x[15], 0x49b40821u, 22);

    MD5_STEP(g, a, b, c, d, x[1], 0xf61e2562u, 5);
    MD5_STEP(g, d, a, b, c, x[6], 0xc040b340u, 9);
    MD5_STEP(g, c, d, a, b, x[11], 0x265e5a51u, 14);
    MD5_STEP(g, b, c, d, a, x[0], 0xe9b6c7aau, 20);
    MD5_STEP(g, a, b, c, d, x[5], 0xd62f105du, 5);
    MD5_STEP(g, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(g, c, d, a, b, x[15], 0xd8a1e681u, 14);
    MD5_STEP(g, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    MD5_STEP(g, a, b, c, d, x[9], 0x21e1cde6u, 5);
    MD5_STEP(g, d, a, b, c, x[14], 0xc33707d6u, 9);
    MD5_STEP(g, c, d, a, b, x[3], 0xf4d50d87u, 14);
    MD5_STEP(g, b, c, d, a, x[8], 0x455a14edu, 20);
    MD5_STEP(g, a, b, c, d, x[13], 0xa9e3e905u, 5);
    MD5_STEP(g, d, a, b, c, x[2], 0xfcefa3f8u, 9);
    MD5_STEP(g, c, d, a, b, x[7], 0x676f02d9u, 14);
    MD5_STEP(g, b, c, d, a, x[12], 0x8d2a4c8au, 20);

    MD5_STEP(h, a, b, c, d, x[5], 0xfffa3942u, 4);
    MD5_STEP(h, d, a, b, c, x[8], 0x8771f681u, 11);
    MD5_STEP(h, c, d, a, b, x[11], 0x6d9d6122u, 16);
    MD5_STEP(h, b, c, d, a, x[14], 0xfde5380cu, 23);
    MD5_STEP(h, a, b, c, d, x[1], 0xa4beea44u, 4);
    MD5_STEP(h, d, a, b, c, x[4], 0x4bdecfa9u, 11);
    MD5_STEP(h, c, d, a, b, x[7], 0xf6bb4b60u, 16);
    MD5_STEP(h, b, c, d, a, x[10], 0xbebfbc70u, 23);
    MD5_STEP(h, a, b, c, d, x[13], 0x289b7ec6u, 4);
    MD5_STEP(h, d, a, b, c, x[0], 0xeaa127fau, 11);
    MD5_STEP(h, c, d, a, b, x[3], 0xd4ef3085u, 16);
    MD5_STEP(h, b, c, d, a, x[6], 0x04881d05u, 23);
    MD5_STEP(h, a, b, c, d, x[9], 0xd9d4d039u, 4);
    MD5_STEP(h, d, a, b, c, x[12], 0xe6db99e5u, 11);
    MD5_STEP(h, c, d, a, b, x[15], 0x1fa27cf8u, 16);
    MD5_STEP(h, b, c, d, a, x[2], 0xc4ac5665u, 23);

    MD5_STEP(i, a, b, c, d, x[0], 0xf4292244u, 6);
    MD5_STEP(i, d, a, b, c, x[7], 0x432aff97u, 10);
    MD5_STEP(i, c, d, a, b, x[14], 0xab9423a7u, 15);
    MD5_STEP(i, b, c, d, a, x[5], 0xfc93a039u, 21);
    MD5_STEP(i, a, b, c, d, x[12], 0x655b59c3u, 6);
    MD5_STEP(i, d, a, b, c, x[3], 0x8f0ccc92u, 10);
    MD5_STEP(i, c, d, a, b, x[10], 0xffeff47du, 15);
    MD5_STEP(i, b, c, d, a, x[1], 0x85845dd1u, 21);
    MD5_STEP(i, a, b, c, d, x[8], 0x6fa87e4fu, 6);
    MD5_STEP(i, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    MD5_STEP(i, c, d, a, b, x[6], 0xa3014314u, 15);
    MD5_STEP(i, b, c, d, a, x[13], 0x4e0811a1u, 21);
    MD5_STEP(i, a, b, c, d, x[4], 0xf7537e82u, 6);
    MD5_STEP(i, d, a, b, c, x[11], 0xbd3af235u, 10);
    MD5_STEP(i, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    MD5_STEP(i, b, c, d, a, x[9], 0xeb86d391u, 21);

    // The block's result is added to the old state rather than replacing it, so the state carries
    // the earlier blocks forward.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

#undef MD5_STEP

void Md5::update(std::span<const std::uint8_t> data)
{
    // Read before length_ grows, since it counts bytes left in buffer_ by earlier calls. After 100
    // bytes it is 36; an update of 50 bytes then takes 28 to complete that block, compresses it,
    // and keeps the other 22 at the start of buffer_, matching 150 % 64 = 22.
    std::size_t used = static_cast<std::size_t>(length_ % 64);
    length_ += data.size();
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    if (used != 0) {
        const std::size_t take = std::min(left, 64 - used);
        std::memcpy(buffer_.data() + used, p, take);
        used += take;
        p += take;
        left -= take;
        if (used < 64)
            return;
        compress(buffer_.data());
    }
    for (; left >= 64; p += 64, left -= 64)
        compress(p);
    if (left != 0)
        std::memcpy(buffer_.data(), p, left);
}

Md5Digest Md5::finish()
{
    // Taken before the padding, which update counts into length_.
    const std::uint64_t bits = length_ * 8;
    static constexpr std::uint8_t padding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>(length_ % 64);
    // Pads until the length reaches 56 modulo 64, leaving eight bytes for the length. With 150
    // bytes hashed, used is 22, and 34 padding bytes (0x80, then zeros) reach 184; the length
    // makes 192, three blocks. With used 60 it pads 60 bytes into a second block.
    update(std::span(padding, used < 56 ? 56 - used : 120 - used));
    std::uint8_t lengthBytes[8];
    for (int k = 0; k < 8; ++k)
        lengthBytes[k] = static_cast<std::uint8_t>(bits >> (8 * k));
    update(lengthBytes);

    // Each state word is written low byte first.
    Md5Digest digest;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            digest[static_cast<std::size_t>(4 * k + j)] =
                static_cast<std::uint8_t>(state_[static_cast<std::size_t>(k)] >> (8 * j));
    return digest;
}

Md5Digest Md5::of(std::span<const std::uint8_t> data)
{
    Md5 md5;
    md5.update(data);
    return md5.finish();
}

// A key over 64 bytes is replaced by its 16-byte digest, and the block is zero-filled past the key
// in each case. The inner hash covers the block XOR 0x36 and then the message; the outer covers
// the block XOR 0x5C and then the inner digest. pad is reused for both.
Md5Digest hmacMd5(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message)
{
    std::array<std::uint8_t, 64> block{};
    if (key.size() > block.size()) {
        const Md5Digest shortened = Md5::of(key);
        std::memcpy(block.data(), shortened.data(), shortened.size());
    } else if (!key.empty()) {
        std::memcpy(block.data(), key.data(), key.size());
    }

    std::array<std::uint8_t, 64> pad;
    for (std::size_t k = 0; k < pad.size(); ++k)
        pad[k] = block[k] ^ 0x36;
    Md5 inner;
    inner.update(pad);
    inner.update(message);
    const Md5Digest innerDigest = inner.finish();

    for (std::size_t k = 0; k < pad.size(); ++k)
        pad[k] = block[k] ^ 0x5C;
    Md5 outer;
    outer.update(pad);
    outer.update(innerDigest);
    return outer.finish();
}

}  // namespace vexo
