/*
 * Applies a requested TCP/IP configuration to a named adapter by one of two routes, chosen from
 * the host generation. On the NT family, applyWithNetsh writes a template and then a filled netsh
 * script into the system directory and runs netsh hidden. It then watches the script and the
 * output file through NetshCompletion, and falls back to a read-back compared by settingsMatch.
 * Other hosts go through applyToLegacyRegistry, which writes the legacy stack's registry values
 * directly. readTcpipParam is used twice on the netsh route: once for the adapter's current DHCP
 * state before the script is built, and once for the final read-back.
 */
#include "tcpip_param_writer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_generation.h"
#include "netsh_completion.h"
#include "netsh_script.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "tcpip_param_reader.h"

namespace tavcor {

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

constexpr const char* kTemplateFile = "TEMPSCP.SCP";
constexpr const char* kScriptFile = "USER.SCP";
constexpr const char* kOutputFile = "ExecNetsh.txt";
// Pauses in milliseconds: after starting netsh, before the first look at its output, and before
// the read-back that follows passes without a verdict.
constexpr unsigned kAfterNetshMs = 5000;
constexpr unsigned kBeforeCheckMs = 1000;
constexpr unsigned kBeforeReadBackMs = 2000;
// The number of NetshCompletion::look calls before falling back to the read-back; the loop itself
// does not sleep between passes.
constexpr int kCompletionPasses = 31;

// Truncates any existing file. The result is false when the file could not be opened or the write
// left the stream failed.
bool writeWhole(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// nullopt only when the file cannot be opened; an existing empty file gives an empty string, so
// the two cases stay distinct.
std::optional<std::string> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int32_t applyWithNetsh(platform::System& system, const std::string& adapterName, const TcpipParam& request,
                       const HostGeneration& host)
{
    const fs::path systemDirectory = system.operatingSystem().systemDirectory();
    const fs::path templatePath = systemDirectory / kTemplateFile;
    const fs::path scriptPath = systemDirectory / kScriptFile;
    const fs::path outputPath = systemDirectory / kOutputFile;

    // Files of an earlier call go first, so that a stale output never passes for this call's.
    std::error_code ignored;
    for (const fs::path& path : {templatePath, scriptPath, outputPath})
        fs::remove(path, ignored);

    // Filled only for a DHCP request, and left empty when the read fails. netshTemplate therefore
    // sees three cases: unknown, already DHCP, or currently static.
    std::optional<bool> currentlyDhcp;
    if (request.ipSource == SOURCE_DHCP) {
        TcpipParam current{};
        if (readTcpipParam(system, adapterName, current) == TCPIP_SUCCESS)
            currentlyDhcp = current.ipSource == SOURCE_DHCP;
    }
    // The template is written to disk and read back before placeholders are filled. If that write
    // or read fails, no script is written, and the exists check below skips netsh.
    if (writeWhole(templatePath, netshTemplate(adapterName, request, host.scriptOutput, currentlyDhcp))) {
        if (const auto scriptTemplate = readWhole(templatePath))
            writeWhole(scriptPath, fillPlaceholders(*scriptTemplate, request));
    }

    if (fs::exists(scriptPath, ignored)) {
        // Started in the system directory, so that netsh's output lands where it is read.
        system.shell().open("open", "netsh.exe", "exec " + scriptPath.string(), systemDirectory.string(),
                            platform::WindowState::Hidden);
        // The 5 s wait follows only a started netsh; the 1 s pause below happens on either path.
        platform::sleepMs(kAfterNetshMs);
    }
    platform::sleepMs(kBeforeCheckMs);
    // A host without script output gives nothing to watch, so success is reported with no check at
    // all.
    if (!host.scriptOutput)
        return TCPIP_SUCCESS;

    NetshCompletion completion;
    for (int pass = 0; pass < kCompletionPasses; ++pass) {
        std::optional<std::uintmax_t> scriptLength;
        // file_size sets the error code when the script is missing; the length is then passed as
        // empty rather than as the error return value.
        if (const auto length = fs::file_size(scriptPath, ignored); !ignored)
            scriptLength = length;
        // Each pass hands the same NetshCompletion the script length and the whole current output
        // (nullopt while the file is absent); only AccessDenied and Done end the loop early.
        const NetshProgress progress = completion.look(scriptLength, readWhole(outputPath));
        if (progress == NetshProgress::AccessDenied)
            return TCPIP_E_ACCESS;
        if (progress == NetshProgress::Done)
            return TCPIP_SUCCESS;
    }

    // No verdict after all passes: the adapter is read back and compared with the request, and a
    // failed read counts as not applied.
    platform::sleepMs(kBeforeReadBackMs);
    TcpipParam current{};
    if (readTcpipParam(system, adapterName, current) != TCPIP_SUCCESS)
        return TCPIP_E_NOT_APPLIED;
    return settingsMatch(request, current) ? TCPIP_SUCCESS : TCPIP_E_NOT_APPLIED;
}

// Writes under the adapter's NetTrans key and the shared MSTCP NameServer value. Failures of
// single writes are not checked, so the result is always TCPIP_SUCCESS after the pause.
int32_t applyToLegacyRegistry(platform::System& system, const std::string& adapterName, const TcpipParam& request)
{
    auto& registry = system.registry();
    // Creates the key before every value write, so that a missing adapter key does not fail the
    // write; false when either step fails.
    auto write = [&registry](const std::string& key, const std::string& name, const std::string& text) {
        if (registry.createKey(RegistryRoot::LocalMachine, key) != platform::kErrorSuccess)
            return false;
        return registry.writeValue(RegistryRoot::LocalMachine, key, platform::RegistryValue::text(name, text)) ==
               platform::kErrorSuccess;
    };
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\" + adapterName;
    const bool dhcp = request.ipSource == SOURCE_DHCP;
    // DHCP zeroes the static address and mask; the DefaultGateway left in the registry is the one
    // written last, from request.gateway.
    if (dhcp) {
        write(key, "IPAddress", "0.0.0.0");
        write(key, "IPMask", "0.0.0.0");
        write(key, "DefaultGateway", "");
    } else {
        write(key, "IPAddress", addressText(request.ipAddress));
        write(key, "IPMask", addressText(request.subnetMask));
    }
    const std::string wins1 = addressText(request.wins1);
    // A wins1 equal to kNoWinsChange leaves both NameServer values as they are.
    if (wins1 != kNoWinsChange) {
        const bool written = write(key, "NameServer1", wins1);
        // NameServer1 is written again, with NameServer2, when a secondary server is given or the
        // first write failed. An empty wins2 after a successful first write leaves any earlier
        // NameServer2 in place.
        if (!addressText(request.wins2).empty() || !written) {
            write(key, "NameServer1", wins1);
            write(key, "NameServer2", addressText(request.wins2));
        }
    }
    const std::string dns2 = addressText(request.dns2);
    write("SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP", "NameServer",
          addressText(request.dns1) + (dns2.empty() ? "" : "," + dns2));
    write(key, "DefaultGateway", addressText(request.gateway));
    platform::sleepMs(kBeforeCheckMs);
    return TCPIP_SUCCESS;
}

}  // namespace

// All three sources must agree. Address, mask and gateway are compared as text only for a non-DHCP
// IP source, and DNS servers only for a non-DHCP DNS source. WINS addresses are not compared, only
// winsSource.
bool settingsMatch(const TcpipParam& requested, const TcpipParam& current)
{
    if (requested.ipSource != current.ipSource || requested.dnsSource != current.dnsSource ||
        requested.winsSource != current.winsSource)
        return false;
    if (requested.ipSource != SOURCE_DHCP &&
        (addressText(requested.ipAddress) != addressText(current.ipAddress) ||
         addressText(requested.subnetMask) != addressText(current.subnetMask) ||
         addressText(requested.gateway) != addressText(current.gateway)))
        return false;
    if (requested.dnsSource != SOURCE_DHCP &&
        (addressText(requested.dns1) != addressText(current.dns1) || addressText(requested.dns2) != addressText(current.dns2)))
        return false;
    return true;
}

int32_t applyTcpipParam(platform::System& system, const std::string& adapterName, const TcpipParam& request)
{
    // The host generation decides the route; its scriptOutput flag also decides whether the netsh
    // route checks anything afterwards.
    const HostGeneration host = HostGeneration::of(system.osVersion());
    if (host.ntFamily)
        return applyWithNetsh(system, adapterName, request, host);
    return applyToLegacyRegistry(system, adapterName, request);
}

}  // namespace tavcor
