#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vexo {

using Md5Digest = std::array<std::uint8_t, 16>;

// MD5 message digest (RFC 1321), incremental.
class Md5 {
public:
    Md5();
    void update(std::span<const std::uint8_t> data);
    Md5Digest finish();

    static Md5Digest of(std::span<const std::uint8_t> data);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::uint64_t length_ = 0;  // bytes hashed so far
};

// HMAC-MD5 (RFC 2104): 64-byte blocks, a key longer than a block replaced by its digest.
Md5Digest hmacMd5(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

}  // namespace vexo
