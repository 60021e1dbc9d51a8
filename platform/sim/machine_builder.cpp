/*
 * Builds a simulated Windows machine from a JSON description and throws std::invalid_argument on
 * any value it cannot use. buildMachine picks the OS first and turns each adapter entry into a
 * plan. Each plan is written into the registry tree and the device list in either the NT layout or
 * the legacy one, chosen by platform id 2. The machine then gets a WAN miniport, version keys,
 * services, a phone book and browser settings. reconcileRegistry runs last, once all of these are
 * in place.
 */
#include "machine_builder.h"

#include <cstdio>
#include <stdexcept>

#include "machine_facilities.h"
#include "platform/devices.h"
#include "platform/services.h"
#include "platform/udp_socket.h"
#include "tcpip_view.h"

namespace platform::sim {

namespace {

constexpr const char* kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kNdisInterfaceGuid = "{ad498944-762f-11d0-8dcb-00c04fc3358c}";
constexpr const char* kEnumRoot = "SYSTEM\\CurrentControlSet\\Enum\\";
constexpr const char* kNtClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const char* kLegacyClassRoot = "SYSTEM\\CurrentControlSet\\Services\\Class\\";

// name is matched against a string "os"; product becomes ProductName for an OS whose platform id,
// major and minor match this entry.
struct OsPreset {
    const char* name;
    SimOs os;
    const char* product;
};

const OsPreset kPresets[] = {
    {"98", {1, 4, 10, 2222, " A ", 1033, 1252, "WINDOWS", "WINDOWS/SYSTEM"}, "Windows 98"},
    {"2000", {2, 5, 0, 2195, "Service Pack 4", 1033, 1252, "WINNT", "WINNT/system32"}, "Windows 2000"},
    {"xp", {2, 5, 1, 2600, "Service Pack 2", 1033, 1252, "WINDOWS", "WINDOWS/system32"}, "Windows XP"},
    {"vista", {2, 6, 0, 6002, "Service Pack 2", 1033, 1252, "Windows", "Windows/System32"}, "Windows Vista"},
    {"7", {2, 6, 1, 7601, "Service Pack 1", 1033, 1252, "Windows", "Windows/System32"}, "Windows 7"},
};

// Zero-pads to four digits: 7 gives "0007", and longer numbers keep all their digits.
std::string fourDigits(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04u", value);
    return text;
}

std::string replaceAll(std::string text, char from, char to)
{
    for (auto& c : text)
        if (c == from)
            c = to;
    return text;
}

bool validAddress(const std::string& text) { return parseIpv4(text).has_value(); }

// The message names the field and quotes the value, for example: gateway "1.2.3" is not an IPv4
// address.
void requireAddress(const std::string& text, const std::string& what)
{
    if (!validAddress(text))
        throw std::invalid_argument(what + " \"" + text + "\" is not an IPv4 address");
}

// Little-endian length-prefixed text, as the browser stores strings in its connection blob.
void appendCounted(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    // The count is the length in bytes, written lowest byte first: "ab" gives 02 00 00 00 followed
    // by its two bytes.
    const auto size = static_cast<std::uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(size >> shift));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> connectionSettingsBlob(const SimInternet& internet)
{
    // A fixed eight-byte header comes first, then the flags as four little-endian bytes, then the
    // proxy server, bypass list and auto-config URL as counted strings, and finally 32 zero bytes.
    std::vector<std::uint8_t> bytes{0x46, 0, 0, 0, 2, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(internet.flags >> shift));
    appendCounted(bytes, internet.proxyServer);
    appendCounted(bytes, internet.proxyBypass);
    appendCounted(bytes, internet.autoConfigUrl);
    bytes.resize(bytes.size() + 32, 0);
    return bytes;
}

// Only adapter reaches m.adapters. The other fields feed the registry keys and the device entry,
// and present and disabled also decide whether adapter is kept.
struct AdapterPlan {
    SimAdapter adapter;
    bool wireless = false;
    std::string bus;
    std::string hardwareId;
    std::string instanceId;
    std::string manufacturer;
    std::string service;
    std::string location;
    unsigned classIndex = 0;
    bool connected = true;
    bool present = true;
    bool disabled = false;
    bool hidden = false;
    std::string ssid;
};

// Every default is derived from the zero-based position i through number = i + 1, so adapters
// without explicit values get distinct GUIDs, MACs and indexes. The first gets MAC
// 00-1A-2B-3C-4D-11, index 2 and connection name "Local Area Connection"; the second gets
// 00-1A-2B-3C-4D-12, index 3 and "Local Area Connection 2". Wireless adapters all default to
// "Wireless Network Connection".
AdapterPlan planAdapter(const nlohmann::json& d, std::size_t i, const SimOs& os)
{
    AdapterPlan plan;
    const auto number = static_cast<unsigned>(i + 1);
    // A missing kind means wired, and any kind other than the two names is refused.
    plan.wireless = d.value("kind", std::string("wired")) == "wireless";
    if (d.contains("kind") && !plan.wireless && d["kind"] != "wired")
        throw std::invalid_argument("adapter kind must be \"wired\" or \"wireless\"");
    plan.bus = d.value("bus", std::string("PCI"));
    const bool nt = os.platformId == 2;

    SimAdapter& a = plan.adapter;
    char guid[48];
    std::snprintf(guid, sizeof guid, "{%08X-5E1D-4C7A-9B3F-%012X}", 0x7C2A4E10u + number, 0x1D00A5u + number);
    // NT names an adapter by a GUID string unless "id" is given, and the first adapter's GUID
    // begins {7C2A4E11. The legacy layout names it by its four-digit position, "0000" for the
    // first, and ignores "id".
    a.name = nt ? d.value("id", std::string(guid)) : fourDigits(static_cast<unsigned>(i));
    a.description = d.value("description", std::string(plan.wireless ? "Wireless LAN PCI Card" : "PCI Fast Ethernet Adapter"));
    a.connectionName = d.value("connectionName",
                               plan.wireless ? std::string("Wireless Network Connection")
                                             : std::string("Local Area Connection") + (i == 0 ? "" : " " + std::to_string(number)));
    // The wireless adapter type is reported only on NT 6 and later; earlier systems see a wireless
    // adapter as Ethernet.
    a.type = plan.wireless && nt && os.major >= 6 ? kAdapterTypeWireless : kAdapterTypeEthernet;
    char mac[24];
    std::snprintf(mac, sizeof mac, "00-1A-2B-3C-4D-%02X", 0x10u + number);
    a.mac = d.value("mac", std::string(mac));
    a.index = number + 1;
    a.dhcp = d.value("dhcp", true);
    if (!a.dhcp) {
        const auto address = d.value("address", std::string());
        const auto mask = d.value("mask", std::string("255.255.255.0"));
        requireAddress(address, "address of adapter \"" + a.description + "\"");
        requireAddress(mask, "mask of adapter \"" + a.description + "\"");
        a.addresses.push_back({address, mask});
        if (const auto gateway = d.value("gateway", std::string()); !gateway.empty()) {
            requireAddress(gateway, "gateway");
            a.gateways.push_back(gateway);
        }
    }
    // Name and WINS servers are checked whether or not the adapter uses DHCP.
    a.dns = d.value("dns", std::vector<std::string>{});
    a.wins = d.value("wins", std::vector<std::string>{});
    for (const auto& server : a.dns)
        requireAddress(server, "name server");
    for (const auto& server : a.wins)
        requireAddress(server, "WINS server");
    // An explicit null is treated like a missing dhcpServer.
    if (d.contains("dhcpServer") && !d["dhcpServer"].is_null())
        a.dhcpServer = d["dhcpServer"].get<SimDhcpServer>();
    a.releaseFails = d.value("releaseFails", false);
    a.renewFails = d.value("renewFails", false);

    plan.hardwareId = d.value("hardwareId", std::string(plan.wireless ? "VEN_1814&DEV_0301&SUBSYS_25611814&REV_00"
                                                                      : "VEN_10EC&DEV_8139&SUBSYS_813910EC&REV_10"));
    char instance[32];
    // On PCI the default instance suffix is 0x08 times number in two hex digits: "4&1A2B3C4D&0&08"
    // for the first adapter and "...&10" for the second. On other buses it is number in decimal.
    if (plan.bus == "PCI")
        std::snprintf(instance, sizeof instance, "4&1A2B3C4D&0&%02X", 0x08u * number);
    else
        std::snprintf(instance, sizeof instance, "5&2C3D4E5F&0&%u", number);
    // This gives, for example, PCI\VEN_...\4&1A2B3C4D&0&08, which is the device key under Enum and
    // the source of the device's DOS name.
    plan.instanceId = plan.bus + "\\" + plan.hardwareId + "\\" + d.value("instance", std::string(instance));
    plan.manufacturer = d.value("manufacturer", std::string(plan.wireless ? "Example Wireless" : "Example Networks"));
    plan.service = d.value("service", std::string(plan.wireless ? "exwlan" : "exfast"));
    // Non-PCI buses get a hub port text instead, "Port_#0001.Hub_#0001" for the first adapter.
    plan.location = plan.bus == "PCI" ? "PCI bus 2, device " + std::to_string(number) + ", function 0"
                                      : "Port_#000" + std::to_string(number) + ".Hub_#0001";
    // NT driver keys are numbered by position, starting from 0001.
    plan.classIndex = number;
    const auto cable = d.value("cable", std::string("connected"));
    // Only the two words are accepted, and the result also sets the adapter's media state.
    if (cable != "connected" && cable != "unplugged")
        throw std::invalid_argument("cable must be \"connected\" or \"unplugged\"");
    plan.connected = cable == "connected";
    plan.adapter.mediaConnected = plan.connected;
    plan.present = d.value("present", true);
    plan.disabled = d.value("disabled", false);
    plan.hidden = d.value("hidden", false);
    // A wireless adapter defaults to the SSID HomeNet and a wired one to none; addNtAdapter uses
    // the SSID only for wireless adapters.
    plan.ssid = d.value("ssid", std::string(plan.wireless ? "HomeNet" : ""));
    return plan;
}

// Links two keys. The device key under Enum names the driver key as the class GUID plus a
// four-digit index in Driver, and the driver key names the adapter in NetCfgInstanceId, so a
// reader can go from device to adapter.
void addNtAdapter(MachineState& m, const AdapterPlan& plan)
{
    const bool vista = m.os.major >= 6;
    const std::string classKey = std::string(kNetClassGuid) + "\\" + fourDigits(plan.classIndex);
    const std::string deviceKey = kEnumRoot + plan.instanceId;
    RegistryTree& r = m.localMachine;
    // On NT 6 and later, DeviceDesc and Mfg carry an INF reference in front of the plain text.
    r.set(deviceKey, RegistryValue::text("DeviceDesc", (vista ? "@oem3.inf,%adapter.devicedesc%;" : "") + plan.adapter.description));
    r.set(deviceKey, RegistryValue::multiText("HardwareID", {plan.bus + "\\" + plan.hardwareId}));
    r.set(deviceKey, RegistryValue::text("Class", "Net"));
    r.set(deviceKey, RegistryValue::text("ClassGUID", kNetClassGuid));
    r.set(deviceKey, RegistryValue::text("Driver", classKey));
    r.set(deviceKey, RegistryValue::text("Mfg", (vista ? "@oem3.inf,%mfg%;" : "") + plan.manufacturer));
    r.set(deviceKey, RegistryValue::text("Service", plan.service));
    r.set(deviceKey, RegistryValue::text("LocationInformation", plan.location));
    // ConfigFlags is 1 for a disabled device and 0 otherwise.
    r.set(deviceKey, RegistryValue::dword("ConfigFlags", plan.disabled ? 1 : 0));

    const std::string driverKey = kNtClassRoot + classKey;
    r.set(driverKey, RegistryValue::text("DriverDesc", plan.adapter.description));
    r.set(driverKey, RegistryValue::text("ProviderName", plan.manufacturer));
    r.set(driverKey, RegistryValue::text("DriverDate", "6-14-2006"));
    r.set(driverKey, RegistryValue::text("DriverVersion", "5.650.614.2006"));
    r.set(driverKey, RegistryValue::text("MatchingDeviceId", plan.bus + "\\" + plan.hardwareId));
    r.set(driverKey, RegistryValue::text("InfPath", "oem3.inf"));
    r.set(driverKey, RegistryValue::text("InfSection", plan.wireless ? "EXWLAN.ndi" : "EXFAST.ndi"));
    r.set(driverKey, RegistryValue::text("NetCfgInstanceId", plan.adapter.name));
    r.set(driverKey, RegistryValue::dword("Characteristics", 0x84));

    SimDevice device;
    device.instanceId = plan.instanceId;
    device.adapter = plan.adapter.name;
    device.present = plan.present;
    // A disabled device reports a problem, is not started, and carries the disabled problem code.
    if (plan.disabled) {
        device.status |= kDeviceHasProblem;
        device.status &= ~kDeviceStarted;
        device.problem = kProblemDisabled;
    }
    if (plan.hidden)
        device.status |= kDeviceNoShowInDeviceManager;
    // The device gets two DOS names. The first is the instance id with each backslash turned to #,
    // then # and the NDIS interface GUID, for example PCI#VEN_...#4&1A2B3C4D&0&08#{ad498944-...}.
    // The second is the adapter's own name.
    device.dosNames = {replaceAll(plan.instanceId, '\\', '#') + "#" + kNdisInterfaceGuid, plan.adapter.name};
    device.connectStatus = plan.connected ? kMediaConnected : kMediaDisconnected;
    device.currentAddress = plan.adapter.mac;
    device.medium = kMedium8023;
    if (plan.wireless) {
        device.ssid = plan.ssid;
        // native80211 is set only on NT 6 and later.
        if (vista)
            device.native80211 = 1;
    }
    m.devices.push_back(std::move(device));
}

// Adds one WAN miniport with a fixed instance id, as registry keys and a device only; it never
// enters m.adapters.
void addWanMiniport(MachineState& m, unsigned classIndex)
{
    const std::string instanceId = "ROOT\\MS_PPPOEMINIPORT\\0000";
    // buildMachine passes the adapter count plus 10, which is above every adapter's index from 1
    // to n, so the class keys cannot collide.
    const std::string classKey = std::string(kNetClassGuid) + "\\" + fourDigits(classIndex);
    RegistryTree& r = m.localMachine;
    const std::string deviceKey = kEnumRoot + instanceId;
    r.set(deviceKey, RegistryValue::text("DeviceDesc", "WAN Miniport (PPPOE)"));
    r.set(deviceKey, RegistryValue::text("Class", "Net"));
    r.set(deviceKey, RegistryValue::text("ClassGUID", kNetClassGuid));
    r.set(deviceKey, RegistryValue::text("Driver", classKey));
    r.set(deviceKey, RegistryValue::text("Mfg", "Operating system"));
    r.set(deviceKey, RegistryValue::text("Service", "RasPppoe"));
    const std::string driverKey = kNtClassRoot + classKey;
    r.set(driverKey, RegistryValue::text("DriverDesc", "WAN Miniport (PPPOE)"));
    r.set(driverKey, RegistryValue::text("InfPath", "netrasa.inf"));
    r.set(driverKey, RegistryValue::text("InfSection", "Ndi-Mp-Pppoe"));
    r.set(driverKey, RegistryValue::text("NetCfgInstanceId", "{3E1A8B62-7D4C-4F0E-8A21-00000000A0A0}"));
    r.set(driverKey, RegistryValue::dword("Characteristics", 0x29));
    SimDevice device;
    device.instanceId = instanceId;
    device.dosNames = {replaceAll(instanceId, '\\', '#') + "#" + kNdisInterfaceGuid};
    device.connectStatus = kMediaConnected;
    device.medium = kMediumWan;
    m.devices.push_back(std::move(device));
}

// The legacy layout keeps the driver under Services\Class\Net\NNNN, where NNNN is the adapter's
// name, and keeps the TCP/IP settings in a NetTrans key of the same name.
void addLegacyAdapter(MachineState& m, const AdapterPlan& plan, std::size_t i)
{
    RegistryTree& r = m.localMachine;
    const std::string netKey = "Net\\" + plan.adapter.name;
    // The device number is the last two digits of i + 11: the first adapter is DEV_11 and the
    // second DEV_12.
    const std::string deviceKey = "Enum\\" + plan.bus + "\\" + plan.hardwareId + "\\BUS_00&DEV_" +
                                  fourDigits(static_cast<unsigned>(i + 11)).substr(2) + "&FUNC_00";
    r.set(deviceKey, RegistryValue::text("Class", "Net"));
    r.set(deviceKey, RegistryValue::text("Driver", netKey));
    r.set(deviceKey, RegistryValue::text("DeviceDesc", plan.adapter.description));
    r.set(deviceKey, RegistryValue::text("Mfg", plan.manufacturer));
    r.set(deviceKey, RegistryValue::multiText("HardwareID", {plan.bus + "\\" + plan.hardwareId}));
    const std::string driverKey = kLegacyClassRoot + netKey;
    r.set(driverKey, RegistryValue::text("DriverDesc", plan.adapter.description));
    r.set(driverKey, RegistryValue::text("InfPath", "NETEX.INF"));
    r.set(driverKey, RegistryValue::text("InfSection", "EXFAST.ndi"));
    r.set(driverKey, RegistryValue::text("ProviderName", plan.manufacturer));
    r.set(driverKey, RegistryValue::text("DriverDate", "4-23-1999"));
    r.set(driverKey, RegistryValue::text("DriverVersion", "4.10.2222"));
    r.set(driverKey, RegistryValue::text("DevLoader", "*ndis"));
    r.set(driverKey + "\\NDIS", RegistryValue::text("LogDriverName", plan.service));

    // The legacy stack reads these at start; the address follows the adapter's configuration.
    const SimAdapter& a = plan.adapter;
    const std::string transportKey = kLegacyClassRoot + std::string("NetTrans\\") + a.name;
    r.set(transportKey, RegistryValue::text("DriverDesc", "TCP/IP"));
    // A DHCP adapter shows 0.0.0.0. A static one shows its first address and mask, one of which
    // planAdapter always adds when dhcp is off.
    r.set(transportKey, RegistryValue::text("IPAddress", a.dhcp ? "0.0.0.0" : a.addresses.front().address));
    r.set(transportKey, RegistryValue::text("IPMask", a.dhcp ? "0.0.0.0" : a.addresses.front().mask));
    // With no gateway the value is written as an empty string rather than left out.
    r.set(transportKey, RegistryValue::text("DefaultGateway", a.gateways.empty() ? "" : a.gateways.front()));
    // Only the first two WINS servers are written, and any further ones are left out.
    if (!a.wins.empty())
        r.set(transportKey, RegistryValue::text("NameServer1", a.wins[0]));
    if (a.wins.size() > 1)
        r.set(transportKey, RegistryValue::text("NameServer2", a.wins[1]));
}

// NT machines always run the DHCP and DNS clients, and the firewall and any extra services from
// the description follow. Every service, extras included, gets a registry key with its display
// name and Start 2, whatever its state.
void addServices(MachineState& m, const nlohmann::json& d)
{
    const bool nt = m.os.platformId == 2;
    if (nt) {
        m.services.push_back({"Dhcp", "DHCP Client", kServiceRunning});
        m.services.push_back({"Dnscache", "DNS Client", kServiceRunning});
    }
    // The default tests major >= 5 and minor >= 1 separately. XP (5.1) and 7 (6.1) get a running
    // firewall, while 2000 (5.0), Vista (6.0) and the legacy platform get none.
    const std::string firewall = d.value("firewall", std::string(nt && m.os.major >= 5 && m.os.minor >= 1 ? "running" : "none"));
    if (firewall != "none" && firewall != "running" && firewall != "stopped")
        throw std::invalid_argument("firewall must be \"running\", \"stopped\" or \"none\"");
    if (firewall != "none") {
        const bool vista = m.os.major >= 6;
        // NT 6 and later name the service MpsSvc and earlier systems SharedAccess; a stopped
        // firewall is still listed.
        m.services.push_back({vista ? "MpsSvc" : "SharedAccess",
                              vista ? "Windows Firewall" : "Windows Firewall/Internet Connection Sharing (ICS)",
                              firewall == "running" ? kServiceRunning : kServiceStopped});
    }
    // Extra services are appended after the built-in ones, in the order given.
    for (const auto& extra : d.value("services", std::vector<SimService>{}))
        m.services.push_back(extra);
    for (const auto& service : m.services) {
        const std::string key = "SYSTEM\\CurrentControlSet\\Services\\" + service.name;
        m.localMachine.set(key, RegistryValue::text("DisplayName", service.displayName));
        m.localMachine.set(key, RegistryValue::dword("Start", 2));
    }
}

// A string picks a preset by exact, case-sensitive name, and "xp" is used when os is absent. An
// object is read as a SimOs. Language and code page override either form.
SimOs osFrom(const nlohmann::json& d)
{
    SimOs os;
    const auto& spec = d.contains("os") ? d["os"] : nlohmann::json("xp");
    if (spec.is_string()) {
        bool found = false;
        for (const auto& preset : kPresets)
            if (spec.get<std::string>() == preset.name) {
                os = preset.os;
                found = true;
            }
        if (!found)
            throw std::invalid_argument("unknown operating system \"" + spec.get<std::string>() + "\"");
    } else {
        os = spec.get<SimOs>();
    }
    os.language = d.value("language", os.language);
    os.ansiCodePage = d.value("codePage", os.ansiCodePage);
    return os;
}

}  // namespace

MachineState buildMachine(const nlohmann::json& d)
{
    // Any other JSON value, an array included, is refused before anything is read.
    if (!d.is_object())
        throw std::invalid_argument("a machine description is a JSON object");
    MachineState m;
    m.os = osFrom(d);
    const bool nt = m.os.platformId == 2;
    m.network.hostName = d.value("hostName", std::string("HOME-PC"));
    m.network.domainName = d.value("domainName", std::string());
    m.network.enableDns = d.value("enableDns", false);
    m.network.failure = d.value("networkParamsFailure", 0u);

    // A missing adapters list gives a machine with no adapters.
    const auto adapters = d.value("adapters", nlohmann::json::array());
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const AdapterPlan plan = planAdapter(adapters[i], i, m.os);
        // A name that m.adapter already finds throws, such as the same id given twice on NT.
        if (m.adapter(plan.adapter.name) != nullptr)
            throw std::invalid_argument("two adapters are named \"" + plan.adapter.name + "\"");
        if (nt)
            addNtAdapter(m, plan);
        else
            addLegacyAdapter(m, plan, i);
        // A disabled or absent adapter has no TCP/IP binding to report.
        if (plan.present && !plan.disabled)
            m.adapters.push_back(plan.adapter);
    }
    // On NT the miniport is added unless wanMiniport is false; legacy machines never get one.
    if (nt && d.value("wanMiniport", true))
        addWanMiniport(m, static_cast<unsigned>(adapters.size() + 10));

    // A fixed set of other DOS device names, kept beside those of the devices.
    m.otherDosNames = {"C:", "D:", "PhysicalDrive0", "COM1", "LPT1", "NUL", "Tcp", "Ip", "NDIS"};
    RegistryTree& r = m.localMachine;
    const OsPreset* preset = nullptr;
    // The last preset with the same platform id, major and minor gives the product name. An OS
    // given as an object that matches no preset is called just "Windows".
    for (const auto& p : kPresets)
        if (p.os.platformId == m.os.platformId && p.os.major == m.os.major && p.os.minor == m.os.minor)
            preset = &p;
    const std::string product = preset != nullptr ? preset->product : "Windows";
    if (nt) {
        const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        r.set(key, RegistryValue::text("ProductName", product));
        // CurrentVersion joins major and minor, so XP gives "5.1".
        r.set(key, RegistryValue::text("CurrentVersion", std::to_string(m.os.major) + "." + std::to_string(m.os.minor)));
        r.set(key, RegistryValue::text("CurrentBuildNumber", std::to_string(m.os.build)));
        r.set(key, RegistryValue::text("CSDVersion", m.os.servicePack));
        r.set(std::string(kNtClassRoot) + kNetClassGuid, RegistryValue::text("Class", "Net"));
        r.set(std::string(kEnumRoot) + "ACPI\\PNP0303\\4&2F94427B&0", RegistryValue::text("Class", "Keyboard"));
        r.set(std::string(kEnumRoot) + "Root\\LEGACY_TCPIP\\0000", RegistryValue::text("Class", "LegacyDriver"));
    } else {
        const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
        r.set(key, RegistryValue::text("ProductName", product));
        // Only the build comes from the OS, so the 98 preset gives "4.10.2222".
        r.set(key, RegistryValue::text("VersionNumber", "4.10." + std::to_string(m.os.build)));
        r.set("Enum\\Root\\Net\\0000", RegistryValue::text("Class", "Net"));
        // The dial-up adapter takes the next legacy name after the adapters: with two adapters
        // named "0000" and "0001", it becomes Net\0002.
        r.set("Enum\\Root\\Net\\0000", RegistryValue::text("Driver", "Net\\" + fourDigits(static_cast<unsigned>(adapters.size()))));
        r.set("Enum\\Root\\Net\\0000", RegistryValue::text("DeviceDesc", "Dial-Up Adapter"));
        r.set(std::string(kLegacyClassRoot) + "Net\\" + fourDigits(static_cast<unsigned>(adapters.size())),
              RegistryValue::text("DriverDesc", "Dial-Up Adapter"));
        std::string servers;
        for (const auto& adapter : m.adapters)
            for (const auto& server : adapter.dns)
                servers += (servers.empty() ? "" : ",") + server;
        const std::string mstcp = "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP";
        r.set(mstcp, RegistryValue::text("NameServer", servers));
        r.set(mstcp, RegistryValue::text("HostName", m.network.hostName));
        r.set(mstcp, RegistryValue::text("Domain", m.network.domainName));
        r.set(mstcp, RegistryValue::text("EnableDNS", m.network.enableDns ? "1" : "0"));
    }
    char language[8];
    // Writes the language id as four uppercase hex digits: 1033 gives "0409".
    std::snprintf(language, sizeof language, "%04X", m.os.language);
    r.set("SYSTEM\\CurrentControlSet\\Control\\Nls\\Language", RegistryValue::text("Default", language));

    addServices(m, d);
    m.phoneBook.entries = d.value("phoneBook", std::vector<SimPhoneEntry>{});
    m.internet = d.value("internet", SimInternet{});
    const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    // ProxyEnable mirrors the bit of value 2 in the internet flags: flags 3 gives 1 and flags 1
    // gives 0.
    m.currentUser.set(settings, RegistryValue::dword("ProxyEnable", (m.internet.flags & 2) != 0 ? 1 : 0));
    m.currentUser.set(settings, RegistryValue::text("ProxyServer", m.internet.proxyServer));
    m.currentUser.set(settings, RegistryValue::text("ProxyOverride", m.internet.proxyBypass));
    // The same flags and proxy strings are packed again into the binary connection settings.
    m.currentUser.set(kConnectionsKey, RegistryValue::binary(kDefaultConnectionSettings, connectionSettingsBlob(m.internet)));
    m.switches = d.value("switches", SimSwitches{});
    // Runs only after every registry key, adapter, device, service and setting above is in place.
    reconcileRegistry(m);
    return m;
}

}  // namespace platform::sim
