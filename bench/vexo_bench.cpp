// Throughput of the protocol's hot paths, and of our MD5 beside OpenSSL's in the same run.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "datagram.h"
#include "md5.h"

namespace {

// Builds one fixed set-request payload: a MAC and twelve text values under IDs {11, 1, 3} to {11,
// 1, 14}. Every iteration of the round-trip benchmark therefore encodes and decodes the same
// bytes.
AttributeList twelveAttributeSet()
{
    AttributeList list;
    list.mac = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x02};
    const char* values[] = {"0", "192.0.2.50", "255.255.255.0", "192.0.2.1", "198.51.100.53", "198.51.100.54",
                            "00:11:22:33:44:55", "1", "HomeNet", "6", "0", "correct horse battery staple"};
    for (std::uint8_t k = 0; k < 12; ++k) {
        const std::string v = values[k];
        // The third ID byte is 3 + k, so k = 0 gives {11, 1, 3} and k = 11 gives {11, 1, 14}.
        list.attributes.push_back({{11, 1, static_cast<std::uint8_t>(3 + k)}, {v.begin(), v.end()}});
    }
    return list;
}

// Times one full round trip per iteration: encode a set request with the security key, check its
// header, verify the digest, then decode the attributes. DoNotOptimize keeps the compiler from
// dropping any of these steps as unused.
void SetRequestEncodeDigestDecode(benchmark::State& state)
{
    const AttributeList list = twelveAttributeSet();
    const vexo::Security security{vexo::kSecurityAuthenticated, {'a', 'd', 'm', 'i', 'n'}};
    for (auto _ : state) {
        const auto datagram = vexo::encodeDatagram(list, vexo::kSetRequest, 7, 0, security);
        const auto header = vexo::checkDatagram(*datagram);
        const bool verified = vexo::digestMatches(*datagram, security.key);
        const auto attributes = vexo::decodeSetRequest(*datagram);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(verified);
        benchmark::DoNotOptimize(attributes);
    }
}
BENCHMARK(SetRequestEncodeDigestDecode);

// Builds deterministic filler: byte k is the low 8 bits of k * 131, so k = 2 gives 262, which
// becomes 6. Both MD5 benchmarks hash identical input.
std::vector<std::uint8_t> block(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t k = 0; k < size; ++k)
        data[k] = static_cast<std::uint8_t>(k * 131);
    return data;
}

void Md5Ours(benchmark::State& state)
{
    const auto data = block(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vexo::Md5::of(data));
    // Bytes processed is iterations times the block size, which lets the library report throughput
    // for each argument.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// Runs with 64 bytes, a single MD5 block, and with 64 KiB, so per-call overhead and sustained
// throughput show separately.
BENCHMARK(Md5Ours)->Arg(64)->Arg(64 * 1024);

void Md5OpenSsl(benchmark::State& state)
{
    const auto data = block(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // Uses the one-shot EVP call with no engine, so OpenSSL's default MD5 is measured, set-up
        // cost included.
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Md5OpenSsl)->Arg(64)->Arg(64 * 1024);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
