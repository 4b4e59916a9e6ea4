/*
 * Offers the Winsock calls on top of Linux sockets, together with a list of the machine's network
 * adapters. Errors travel through errno: the wrappers leave either a Linux number or a Windows
 * number there, and WSAGetLastError translates it when asked. Select, socket options and host
 * lookup adapt their arguments or errors and then call the system function of the same purpose.
 * GetAdaptersInfo formats what LocalAdapters returns, which is either read from the system or a
 * list installed by SetFakeAdapters, guarded by one mutex.
 */
#include "winport/winsock.h"

#include "winport/lasterror.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#undef select
#undef gethostbyname
#undef setsockopt

namespace {

// Windows socket errors are kept in errno itself: a value from WSABASEERR up is already a Windows number.
int WsaFromErrno(int e) {
    // Linux errno values lie far below WSABASEERR (10000), so the two number ranges cannot be
    // confused.
    if (e >= WSABASEERR)
        return e;
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    // A descriptor that is closed or was never open counts as not a socket, the error Winsock
    // gives for a bad socket handle.
    case EBADF:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    // EWOULDBLOCK is the same number as EAGAIN on Linux, so a case of its own would be a duplicate
    // label.
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEWOULDBLOCK; // a non-blocking connect reports would-block on Windows
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
    case EPIPE:
        return WSAESHUTDOWN;
    case ETOOMANYREFS:
        return WSAETOOMANYREFS;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ELOOP:
        return WSAELOOP;
    case ENAMETOOLONG:
        return WSAENAMETOOLONG;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case ENOTEMPTY:
        return WSAENOTEMPTY;
    case EDQUOT:
        return WSAEDQUOT;
    case ESTALE:
        return WSAESTALE;
    case EREMOTE:
        return WSAEREMOTE;
    // Any other errno, ENOENT for example, becomes WSAEINVAL, so a failure never reads as 0.
    default:
        return WSAEINVAL;
    }
}

// Guards the two variables below. The flag is separate from the list because an empty fake list is
// a valid setting: it means a machine without adapters.
std::mutex g_fakeLock;
bool g_useFake = false;
std::vector<winport::LocalAdapter> g_fake;

} // namespace

// Accepts whatever version is asked for and echoes it in wVersion, while wHighVersion is fixed at
// 2.2. No count of startups is kept, which is why WSACleanup has nothing to undo.
int WSAStartup(WORD version, LPWSADATA data) {
    if (!data)
        return WSAEFAULT;
    memset(data, 0, sizeof *data);
    data->wVersion = version;
    data->wHighVersion = MAKEWORD(2, 2);
    strcpy(data->szDescription, "WinSock 2.0");
    strcpy(data->szSystemStatus, "Running");
    data->iMaxUdpDg = 65467;
    return 0;
}

int WSACleanup() {
    return 0;
}
// Reads errno of the calling thread without clearing it. Ask right after the failed call, since
// any library call in between may overwrite errno.
int WSAGetLastError() {
    return WsaFromErrno(errno);
}
void WSASetLastError(int error) {
    errno = error;
}

int closesocket(SOCKET s) {
    return close(s) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
    if (!argument) {
        errno = WSAEFAULT;
        return SOCKET_ERROR;
    }
    if (command == long(FIONBIO)) {
        // The current flags are read first so that only O_NONBLOCK changes and the other status
        // flags survive.
        int flags = fcntl(s, F_GETFL);
        if (flags < 0 || fcntl(s, F_SETFL, *argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0)
            return SOCKET_ERROR;
        return 0;
    }
    if (command == long(FIONREAD)) {
        // The kernel stores an int for FIONREAD, so it is read into an int and then widened; a
        // u_long may be larger and would be only partly written.
        int n = 0;
        if (ioctl(s, FIONREAD, &n) < 0)
            return SOCKET_ERROR;
        *argument = u_long(n);
        return 0;
    }
    errno = WSAEINVAL;
    return SOCKET_ERROR;
}

namespace winport {

// Windows ignores the first argument but Linux needs the highest descriptor plus one, so it is
// worked out from the sets. Null sets are skipped.
int WinSelect(int, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout) {
    // The highest socket in the sets, found a word of the set at a time: a network thread waits here
    // once for every datagram, and testing the sets bit by bit cost microseconds each time.
    int n = 0;
    for (fd_set* set : {read, write, except})
        if (set) {
            // The copy gives access to the words of the set without depending on the member names
            // of fd_set.
            __fd_mask words[sizeof(fd_set) / sizeof(__fd_mask)];
            std::memcpy(words, set, sizeof words);
            for (int w = static_cast<int>(std::size(words)) - 1; w >= 0; --w)
                if (words[w] != 0) {
                    // With 64-bit words, socket 70 is bit 6 of word 1: 64 + (63 - 57) = 70, so n
                    // becomes 71. The test for a non-zero word is needed because __builtin_clzl is
                    // undefined for 0.
                    const int top = w * __NFDBITS + (__NFDBITS - 1 - __builtin_clzl(static_cast<unsigned long>(words[w])));
                    n = std::max(n, top + 1);
                    break;
                }
        }
    if (n == 0) {
        errno = WSAEINVAL; // Windows refuses a select with no sockets
        return SOCKET_ERROR;
    }
    // Linux select writes the remaining time into its argument. The copy keeps the caller's
    // timeval unchanged, so it can be reused for the next wait.
    timeval copy{};
    if (timeout)
        copy = *timeout;
    return ::select(n, read, write, except, timeout ? &copy : nullptr);
}

// The system keeps a socket time-out in its timer ticks: what it reads back (and waits) may be rounded up
// to the next tick.
int WinSetSockOpt(SOCKET s, int level, int option, const void* value, int length) {
    // Windows gives these time-outs as a DWORD of milliseconds, Linux wants a timeval. The length
    // tells them apart, so a caller that already passes a timeval goes straight through below.
    if (level == SOL_SOCKET && (option == SO_RCVTIMEO || option == SO_SNDTIMEO) && value != nullptr &&
        length == static_cast<int>(sizeof(DWORD))) {
        DWORD ms = 0;
        std::memcpy(&ms, value, sizeof ms);
        // 2500 ms becomes 2 s and 500000 microseconds; 0 stays 0, which means no time-out.
        const timeval wait = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000) * 1000};
        return ::setsockopt(s, level, option, &wait, sizeof wait);
    }
    // A negative length would turn into a huge unsigned value in the cast to socklen_t.
    if (length < 0) {
        errno = WSAEFAULT;
        return SOCKET_ERROR;
    }
    return ::setsockopt(s, level, option, value, static_cast<socklen_t>(length));
}

// The resolver reports through h_errno, so its code is moved into errno as a Windows number, which
// WSAGetLastError passes on unchanged. The result is the C library's own storage: do not free it,
// and copy it before the next lookup.
hostent* WinGetHostByName(const char* name) {
    hostent* h = ::gethostbyname(name);
    if (!h) {
        switch (h_errno) {
        case HOST_NOT_FOUND:
            errno = WSAHOST_NOT_FOUND;
            break;
        case NO_DATA:
            errno = WSANO_DATA;
            break;
        case TRY_AGAIN:
            errno = WSATRY_AGAIN;
            break;
        default:
            errno = WSANO_RECOVERY;
            break;
        }
    }
    return h;
}

std::vector<LocalAdapter> LocalAdapters() {
    {
        std::lock_guard<std::mutex> g(g_fakeLock);
        if (g_useFake)
            return g_fake;
    }
    std::vector<LocalAdapter> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    // The system lists hardware and IPv4 addresses as separate entries, so a first pass collects
    // the hardware addresses by interface name and a second joins them to the IPv4 ones.
    std::map<std::string, std::vector<BYTE>> macs;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_PACKET) {
            auto* ll = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
            // At most 6 bytes are kept, the length GetAdaptersInfo later copies.
            macs[a->ifa_name].assign(ll->sll_addr, ll->sll_addr + std::min<int>(ll->sll_halen, 6));
        }
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_netmask)
            continue;
        if (std::any_of(out.begin(), out.end(), [&](const LocalAdapter& x) { return x.name == a->ifa_name; }))
            continue; // the first address of each interface
        LocalAdapter ad{};
        ad.name = a->ifa_name;
        // An interface without a hardware entry gets an empty vector here, and nothing is copied
        // into ad.mac.
        auto& mac = macs[a->ifa_name];
        std::copy(mac.begin(), mac.end(), ad.mac);
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        ad.address = text;
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, text, sizeof text);
        ad.mask = text;
        out.push_back(ad);
    }
    freeifaddrs(list);
    return out;
}

// Null goes back to the real adapters. The list is copied, so the caller may free its own
// afterwards.
void SetFakeAdapters(const std::vector<LocalAdapter>* adapters) {
    std::lock_guard<std::mutex> g(g_fakeLock);
    g_useFake = adapters != nullptr;
    g_fake = adapters ? *adapters : std::vector<LocalAdapter>();
}

} // namespace winport

// Meant to be called twice: a null or too small buffer returns ERROR_BUFFER_OVERFLOW with the
// needed size in *size, then the caller tries again. The list is read anew each time, so the
// second call can ask for more if an adapter appeared in between.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO buffer, PULONG size) {
    if (!size)
        return ERROR_INVALID_PARAMETER;
    auto adapters = winport::LocalAdapters();
    if (adapters.empty())
        return ERROR_NO_DATA;
    ULONG needed = ULONG(adapters.size() * sizeof(IP_ADAPTER_INFO));
    if (!buffer || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    memset(buffer, 0, needed);
    for (size_t i = 0; i < adapters.size(); ++i) {
        IP_ADAPTER_INFO& e = buffer[i];
        const auto& a = adapters[i];
        // The links point into the caller's buffer, so the entries cannot be moved as raw bytes
        // and still be followed.
        e.Next = i + 1 < adapters.size() ? &buffer[i + 1] : nullptr;
        // if_nametoindex gives 0 for a name the system does not know, as a fake adapter may have.
        e.ComboIndex = e.Index = DWORD(if_nametoindex(a.name.c_str()));
        snprintf(e.AdapterName, sizeof e.AdapterName, "%s", a.name.c_str());
        snprintf(e.Description, sizeof e.Description, "%s", a.name.c_str());
        e.AddressLength = 6;
        memcpy(e.Address, a.mac, 6);
        e.Type = a.address.rfind("127.", 0) == 0 ? MIB_IF_TYPE_LOOPBACK : MIB_IF_TYPE_ETHERNET;
        snprintf(e.IpAddressList.IpAddress.String, 16, "%s", a.address.c_str());
        snprintf(e.IpAddressList.IpMask.String, 16, "%s", a.mask.c_str());
        e.CurrentIpAddress = &e.IpAddressList;
        // Gateways are not looked up; each adapter reports the all-zero address.
        snprintf(e.GatewayList.IpAddress.String, 16, "0.0.0.0");
        snprintf(e.GatewayList.IpMask.String, 16, "0.0.0.0");
    }
    return ERROR_SUCCESS;
}
