/*
 * libvexo: the VEXO device protocol over UDP broadcast.
 *
 * A PC finds TRX-510 devices on its LAN segment and reads and writes their settings; a device
 * answers. Every setting is an attribute: an (ID, value) pair of byte strings. Requests go to
 * 255.255.255.255, UDP port 64512; responses come back to the requester's port.
 *
 * Functions return 1 (done) or 0 (not done), or a pointer or null. Every function accepts null
 * handles and then does nothing. Time-outs are in units of 10 ms.
 */
#ifndef VEXO_H
#define VEXO_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VEXO_API __attribute__((visibility("default")))
#else
#define VEXO_API
#endif

/* The UDP port on which devices listen. */
#define VEXO_DEVICE_PORT 64512

/* Message kinds, as a callback or handler receives them. */
#define VEXO_OPCODE_DISCOVER 1
#define VEXO_OPCODE_SET 3
#define VEXO_OPCODE_GET 5

/* Exchange status read with VEXO_GetResponseCode in a response callback. */
#define VEXO_STATUS_OK 0             /* response with result code 0 */
#define VEXO_STATUS_BAD_DIGEST 1     /* (request handler) the digest did not verify */
#define VEXO_STATUS_RESULT_2 2       /* response with result code 2 */
#define VEXO_STATUS_TIMEOUT 4        /* no response by the deadline; end of a discovery */
#define VEXO_STATUS_RESULT_1 5       /* response with result code 1 */
#define VEXO_STATUS_RESULT_3 6       /* response with result code 3 */
#define VEXO_STATUS_RESULT_OTHER 7   /* response with result code 4 to 15 */

/* Security modes of VEXO_SetSecurity. */
#define VEXO_SECURITY_NONE 0          /* no digest */
#define VEXO_SECURITY_AUTHENTICATED 1 /* HMAC-MD5 digest with the key */
#define VEXO_SECURITY_BARE_FLAGS 2    /* no digest, flags byte left zero */

/* An ordered list of attributes plus the header values of one exchange. */
typedef struct AttributeList AttributeList;

/* One open protocol service: a socket, its receive thread and its settings. */
typedef struct VEXOService VEXOService;

/* Called once per attribute, first to last. The pointers are the list's own buffers; an empty
 * value has a null pointer, except one that a response returned, which points at no bytes: in
 * the list of a ResponseCallback for a get (whose request values are empty), a null value
 * pointer marks an attribute that the response left out. */
typedef int (*AttributeVisitor)(void* userData, AttributeList* list, int idLength,
                                const unsigned char* id, int valueLength,
                                const unsigned char* value);

/* Outcome of a request: the request's attributes with the values the response filled in, and
 * the status. The list belongs to the library and is valid only during the call. Responses are
 * reported from the library's receive thread, time-outs from its time-out thread. */
typedef int (*ResponseCallback)(VEXOService* service, void* userData, int opcode,
                                AttributeList* list);

/* An incoming request (device role): the list carries the request's sequence, the digest status
 * (0 or VEXO_STATUS_BAD_DIGEST), the service's own MAC and the decoded attributes. The library
 * releases it after the call; answer with VEXO_DuplicateResponse and a VEXO_Send...Response. */
typedef int (*RequestHandler)(VEXOService* service, void* handlerUserData, int opcode,
                              AttributeList* list);

/* ---- Attribute lists ---- */

/* An empty list with the given version (2 in this system) and 6-byte MAC; null without memory. */
VEXO_API AttributeList* VEXO_AllocAttributeList(unsigned char version, const unsigned char* mac);

/* Frees the list and everything in it. */
VEXO_API void VEXO_ReleaseAttributeList(AttributeList* list);

/* Appends (or prepends) copies of the ID and value bytes; 0 and the list unchanged on failure. */
VEXO_API int VEXO_InsertAttributeAtTail(AttributeList* list, unsigned char idLength,
                                        const unsigned char* id, unsigned short valueLength,
                                        const unsigned char* value);
VEXO_API int VEXO_InsertAttributeAtHead(AttributeList* list, unsigned char idLength,
                                        const unsigned char* id, unsigned short valueLength,
                                        const unsigned char* value);

/* Removes the first (last) attribute; 0 when the list is empty. */
VEXO_API int VEXO_RemoveAttributeFromHead(AttributeList* list);
VEXO_API int VEXO_RemoveAttributeFromTail(AttributeList* list);

/* Removes the first attribute whose ID begins with the given bytes (idLength 0 matches any). */
VEXO_API int VEXO_RemoveAttributeByID(AttributeList* list, unsigned char idLength,
                                      const unsigned char* id);

/* Gives every attribute whose ID begins with the given bytes a copy of the value; 1 if any. */
VEXO_API int VEXO_SetAttributeValueByID(AttributeList* list, unsigned char idLength,
                                        const unsigned char* id, unsigned short valueLength,
                                        const unsigned char* value);

/* Calls the visitor (may be null) for each attribute; returns the number of attributes. The
 * value length is passed as a signed 16-bit number: keep values below 32768 bytes. */
VEXO_API int VEXO_WalkThroughAttributeList(AttributeList* list, AttributeVisitor visitor,
                                           void* userData);

/* Replaces the list's 6-byte MAC. */
VEXO_API void VEXO_SetMacAddr2AttributeList(AttributeList* list, const unsigned char* mac);

/* The exchange status, 0 to 15 (VEXO_STATUS_...). */
VEXO_API int VEXO_GetResponseCode(AttributeList* list);

/* A new empty list with the sequence, status, MAC and version of the given one: the start of a
 * response to a received request. `reserved` is ignored. */
VEXO_API AttributeList* VEXO_DuplicateResponse(void* reserved, AttributeList* list);

/* 1 if the list's authorization word is set; no list made by the library has it set. */
VEXO_API int VEXO_GetAuthorized(AttributeList* list);

/* ---- Protocol service ---- */

/* Starts (stops) the socket layer. */
VEXO_API int VEXO_Initialize(void);
VEXO_API void VEXO_Deinitialize(void);

/* Opens the one service of the process on any address and an ephemeral port; null when one is
 * already open or the socket cannot be set up. */
VEXO_API VEXOService* VEXO_OpenVEXOService(void);

/* Stops the time-outs, frees every outstanding request without callbacks, ends the receive
 * thread and frees the service. A null service still clears the requests, so a later open can
 * succeed. Not to be called from a callback. */
VEXO_API void VEXO_CloseVEXOService(VEXOService* service);

/* Rebinds the service to the Ethernet adapter named adapterKey (an ephemeral port). 0 if there is
 * no such adapter (the service is unchanged) or the new socket fails (the service then has no
 * socket until a later bind succeeds). */
VEXO_API int VEXO_BindAdapter(VEXOService* service, const char* adapterKey);

/* Device role: binds to the adapter on port 64512 and hands requests to requestHandler. */
VEXO_API int VEXO_ListenAdapter(VEXOService* service, const char* adapterKey,
                                RequestHandler requestHandler, void* handlerUserData);

/* Sets the security mode and a copy of the key (null or length 0: empty key) for every later
 * message and for verifying received requests. 0 without memory (then mode 0, no key). */
VEXO_API int VEXO_SetSecurity(VEXOService* service, unsigned char securityMode,
                              const unsigned char* key, int keyLength);

/* Broadcasts a request built from a copy of the list (the caller keeps and releases its list).
 * The callback (may be null) reports the response, or status 4 after timeout x 10 ms; a discover
 * request reports every response and ends with status 4 at its deadline. 0 when the service or
 * list is null, the service has no socket, or the list does not fit a datagram. */
VEXO_API int VEXO_SendDiscoverRequest(VEXOService* service, AttributeList* list,
                                      ResponseCallback callback, int timeout, void* userData);
VEXO_API int VEXO_SendGetRequest(VEXOService* service, AttributeList* list,
                                 ResponseCallback callback, int timeout, void* userData);
VEXO_API int VEXO_SendSetRequest(VEXOService* service, AttributeList* list,
                                 ResponseCallback callback, int timeout, void* userData);

/* Device role: answers the last request received, with the list's sequence and attributes, to
 * the requester's port. 0 when the service or list is null, there is no socket, or the list does
 * not fit a datagram. */
VEXO_API int VEXO_SendDiscoverResponse(VEXOService* service, int resultCode, AttributeList* list);
VEXO_API int VEXO_SendGetResponse(VEXOService* service, int resultCode, AttributeList* list);
VEXO_API int VEXO_SendSetResponse(VEXOService* service, int resultCode, AttributeList* list);

#ifdef __cplusplus
}
#endif

#endif /* VEXO_H */
