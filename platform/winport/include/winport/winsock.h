// Windows Sockets over BSD sockets.
//
// The structures are the POSIX ones: sockaddr_in, in_addr, fd_set, timeval and hostent come from the
// system headers, and the Windows names (SOCKADDR_IN, IN_ADDR, HOSTENT, ...) are aliases of them. So:
//   - an IPv4 address is addr.sin_addr.s_addr (the Windows S_un union is not there);
//   - FD_SET/FD_ISSET/FD_ZERO are the POSIX macros; fd_set has no fd_count;
//   - u_long is the system's (64-bit here); it is never part of a record.
// A SOCKET is a file descriptor (int): INVALID_SOCKET and SOCKET_ERROR are -1.
//
// Calls whose Windows form differs are adapted here:
//   - select ignores its first argument, as on Windows (the set sizes are worked out from the sets) and
//     leaves the time-out unchanged;
//   - recvfrom, getsockname, getpeername, getsockopt and accept also take an int* length;
//   - setsockopt takes SO_RCVTIMEO and SO_SNDTIMEO as a DWORD of milliseconds (0: no time-out), as on
//     Windows (a POSIX timeval is still taken as it is);
//   - WSAGetLastError gives the Windows number (10035 WSAEWOULDBLOCK, 10054 WSAECONNRESET, ...) of the
//     error of the last failed call of this thread; gethostbyname failures give WSAHOST_NOT_FOUND,
//     WSANO_DATA, WSATRY_AGAIN or WSANO_RECOVERY.
// Differences that remain: an unconnected UDP socket does not report a peer's ICMP "port unreachable"
// as WSAECONNRESET on the next receive, a datagram longer than the buffer is cut without an error, and
// a receive whose SO_RCVTIMEO ran out reports WSAEWOULDBLOCK (Windows: WSAETIMEDOUT).
// WSAStartup is not required before the other calls.
//
// The adapter list (GetAdaptersInfo) is read from getifaddrs: one entry per interface that has an IPv4
// address, with its first address and mask, its MAC address and its name. Tests may present their own
// list (winport::SetFakeAdapters).
#pragma once

#include "winport/wintypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <concepts>
#include <string>
#include <vector>

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* PSOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in* PSOCKADDR_IN;
typedef struct sockaddr_in* LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR;
typedef struct in_addr* PIN_ADDR;
typedef struct in_addr* LPIN_ADDR;
typedef struct hostent HOSTENT;
typedef struct hostent* PHOSTENT;
typedef struct hostent* LPHOSTENT;
typedef struct timeval TIMEVAL;
typedef fd_set FD_SET;

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAENOTEMPTY 10066
#define WSAEPROCLIM 10067
#define WSAEUSERS 10068
#define WSAEDQUOT 10069
#define WSAESTALE 10070
#define WSAEREMOTE 10071
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

WINPORT_API int WSAStartup(WORD version, LPWSADATA data);
WINPORT_API int WSACleanup();
WINPORT_API int WSAGetLastError();
WINPORT_API void WSASetLastError(int error);
WINPORT_API int closesocket(SOCKET s);
// FIONBIO (non-blocking on or off) and FIONREAD (bytes waiting).
WINPORT_API int ioctlsocket(SOCKET s, long command, u_long* argument);

// Length-as-int forms of the POSIX calls. They are templates on the length type so that a call with
// NULL lengths still finds the POSIX form alone.
template <class Int>
requires std::same_as<Int, int>
inline ssize_t recvfrom(SOCKET s, void* buffer, size_t length, int flags, sockaddr* from, Int* fromLength) {
    socklen_t n = fromLength ? socklen_t(*fromLength) : 0;
    ssize_t r = ::recvfrom(s, buffer, length, flags, from, fromLength ? &n : nullptr);
    if (fromLength && r >= 0)
        *fromLength = int(n);
    return r;
}
template <class Int>
requires std::same_as<Int, int>
inline int getsockname(SOCKET s, sockaddr* name, Int* length) {
    socklen_t n = socklen_t(*length);
    int r = ::getsockname(s, name, &n);
    *length = int(n);
    return r;
}
template <class Int>
requires std::same_as<Int, int>
inline int getpeername(SOCKET s, sockaddr* name, Int* length) {
    socklen_t n = socklen_t(*length);
    int r = ::getpeername(s, name, &n);
    *length = int(n);
    return r;
}
template <class Int>
requires std::same_as<Int, int>
inline int getsockopt(SOCKET s, int level, int option, void* value, Int* length) {
    socklen_t n = socklen_t(*length);
    int r = ::getsockopt(s, level, option, value, &n);
    *length = int(n);
    return r;
}
template <class Int>
requires std::same_as<Int, int>
inline SOCKET accept(SOCKET s, sockaddr* address, Int* length) {
    socklen_t n = length ? socklen_t(*length) : 0;
    int r = ::accept(s, address, length ? &n : nullptr);
    if (length)
        *length = int(n);
    return r;
}
// A DWORD argument, as Windows code often passes (DWORD is u_long there).
inline int ioctlsocket(SOCKET s, long command, DWORD* argument) {
    u_long value = argument ? *argument : 0;
    int r = ioctlsocket(s, command, argument ? &value : nullptr);
    if (argument)
        *argument = DWORD(value);
    return r;
}

namespace winport {
// select with the Windows rules (see above).
WINPORT_API int WinSelect(int ignored, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout);
// gethostbyname that leaves its failure for WSAGetLastError.
WINPORT_API hostent* WinGetHostByName(const char* name);
// setsockopt with the Windows form of the time-outs (see above).
WINPORT_API int WinSetSockOpt(SOCKET s, int level, int option, const void* value, int length);
} // namespace winport

#define select(n, r, w, e, t) winport::WinSelect((n), (r), (w), (e), (t))
#define setsockopt(s, l, o, v, n) winport::WinSetSockOpt((s), (l), (o), (v), static_cast<int>(n))
#define gethostbyname(name) winport::WinGetHostByName(name)

// ---- adapter list

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define MIB_IF_TYPE_LOOPBACK 24
#define ERROR_BUFFER_OVERFLOW 111u
#define ERROR_NO_DATA 232u

typedef ULONG* PULONG; // a repeated typedef of the same type is allowed

struct IP_ADDRESS_STRING {
    char String[16];
};
typedef IP_ADDRESS_STRING IP_MASK_STRING;
struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};
struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    int64_t LeaseObtained;
    int64_t LeaseExpires;
};
typedef IP_ADAPTER_INFO* PIP_ADAPTER_INFO;

// Fills buffer with the linked entries; ERROR_BUFFER_OVERFLOW with *size set to the size needed;
// ERROR_NO_DATA when there is no adapter with an IPv4 address.
WINPORT_API DWORD GetAdaptersInfo(PIP_ADAPTER_INFO buffer, PULONG size);

namespace winport {
struct LocalAdapter {
    std::string name;
    BYTE mac[6];
    std::string address; // dotted IPv4
    std::string mask;    // dotted IPv4
};
// The interfaces with an IPv4 address (or the fake list, when one is set).
WINPORT_API std::vector<LocalAdapter> LocalAdapters();
// Replaces the system's list for tests; null returns to the system's.
WINPORT_API void SetFakeAdapters(const std::vector<LocalAdapter>* adapters);
} // namespace winport
