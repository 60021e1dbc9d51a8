/*
 * libtavcor: reads and changes one adapter's IPv4 settings, the browser proxy and automatic
 * configuration settings, and DHCP leases of the host.
 *
 * Every function takes 8-bit text and records by pointer and returns 0 for success or a negative
 * TCPIP_E_... code (the automatic-configuration functions also return 1, see below).
 */
#ifndef TAVCOR_H
#define TAVCOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TAVCOR_API __attribute__((visibility("default")))
#else
#define TAVCOR_API
#endif

/* Address sources. */
#define SOURCE_STATIC 0u /* set by hand */
#define SOURCE_DHCP 2u   /* obtained automatically */

/* Result codes. */
#define TCPIP_SUCCESS 0
#define TCPIP_E_ADAPTER (-10)     /* the adapter list is unavailable, or no adapter has the name */
#define TCPIP_E_ARGUMENT (-11)    /* GetDNSAddressList: no output buffer */
#define TCPIP_E_NOT_APPLIED (-13) /* SetTcpipParam: the settings read back differ from the request */
#define TCPIP_E_ACCESS (-14)      /* SetTcpipParam: the configuration could not be accessed */
#define TCPIP_E_PROXY_LOAD (-15)  /* the browser settings library cannot be loaded or queried */
#define TCPIP_E_PROXY_REFRESH (-16) /* SetProxyTable: the final refresh failed */
#define TCPIP_E_AUTOCONFIG_QUERY (-17) /* GetAutoconfigTable: library missing or query failed */
#define TCPIP_E_AUTOCONFIG_SET (-18)   /* SetAutoconfigTable: options or registry not written */
#define TCPIP_E_LEASE (-19)       /* ReleaseDHCPIP / RenewDHCPIP: the lease operation failed */
#define TCPIP_AUTOCONFIG_NO_REGISTRY 1 /* the connection settings value cannot be read */

/* Dotted-decimal IPv4 text of at most 15 characters, NUL-terminated; empty when absent. */
typedef char TcpipAddressText[16];

/* One adapter's IPv4 settings: 136 bytes. */
typedef struct TcpipParam {
    uint32_t size; /* 136 */
    TcpipAddressText ipAddress;
    uint32_t ipSource;
    TcpipAddressText subnetMask;
    uint32_t maskSource;
    TcpipAddressText gateway;
    uint32_t gatewaySource;
    TcpipAddressText dns1;
    TcpipAddressText dns2;
    uint32_t dnsSource;
    TcpipAddressText wins1; /* "255.255.255.255" in a request: leave the WINS servers alone */
    TcpipAddressText wins2;
    uint32_t winsSource;
} TcpipParam;

/* TcpipParam with the caller's own leading area and the DHCP server: 220 bytes. */
typedef struct TcpipParamEx {
    unsigned char callerArea[68]; /* never written by the library */
    TcpipParam param;
    TcpipAddressText dhcpServer;  /* "N/A" for a static adapter */
} TcpipParamEx;

/* The LAN connection's proxy settings. After GetProxyTable the texts belong to the library and
 * stay valid until its next GetProxyTable call; for SetProxyTable none may be null. */
typedef struct ProxyTable {
    uint32_t reserved;
    uint32_t useProxy;
    uint32_t bypassLocal;
    uint32_t sameProxy; /* one server for all protocols, in httpHost/httpPort */
    const char* httpHost;
    const char* httpPort;
    const char* secureHost;
    const char* securePort;
    const char* ftpHost;
    const char* ftpPort;
    const char* gopherHost;
    const char* gopherPort;
    const char* socksHost;
    const char* socksPort;
    const char* exceptions; /* the bypass list without its local-address entry */
} ProxyTable;

/* Automatic detection and configuration script. After GetAutoconfigTable, scriptAddress is
 * allocated with malloc and belongs to the caller (release it with free). */
typedef struct AutoconfigTable {
    uint32_t autoDetect;
    uint32_t useScript;
    char* scriptAddress;
} AutoconfigTable;

/* The adapter's current settings (adapterName: the adapter's identifier). 0 or TCPIP_E_ADAPTER;
 * the record is unchanged on failure. */
TAVCOR_API int32_t GetTcpipParam(const char* adapterName, TcpipParam* out);
TAVCOR_API int32_t GetTcpipParamEx(const char* adapterName, TcpipParamEx* out);

/* Applies the settings and checks that they took effect; blocks for several seconds.
 * 0, TCPIP_E_NOT_APPLIED or TCPIP_E_ACCESS. */
TAVCOR_API int32_t SetTcpipParam(const char* adapterName, const TcpipParam* in);

/* The adapter's name-server text as the registry holds it, into out (512 bytes); unchanged when
 * there is none. TCPIP_E_ARGUMENT when out is null. */
TAVCOR_API int32_t GetDNSAddressList(const char* adapterName, char* out);

TAVCOR_API int32_t GetProxyTable(ProxyTable* out);
TAVCOR_API int32_t SetProxyTable(const ProxyTable* in);
TAVCOR_API int32_t GetAutoconfigTable(AutoconfigTable* out);
TAVCOR_API int32_t SetAutoconfigTable(const AutoconfigTable* in);

/* Give up or renew the DHCP lease of the adapter. 0 (also when nothing matched) or TCPIP_E_LEASE. */
TAVCOR_API int32_t ReleaseDHCPIP(const char* adapterName);
TAVCOR_API int32_t RenewDHCPIP(const char* adapterName);

#ifdef __cplusplus
}
#endif

#endif /* TAVCOR_H */
