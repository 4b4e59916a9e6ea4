// The error texts are looked up in a table sorted by code; each description is stored already cut at
// its first full stop.
#include "netcncdriver/socketerrortext.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The longest table text with its code in front is far shorter, so FCQ_SocketErrorString loses no
// text to this size.
constexpr int kErrorTextSize = 2048; // 2047 characters and the NUL

// The text carries no code; the lookup puts the number and a colon in front of it.
struct ErrorText {
    int code;
    const char* text;
};

// Codes must rise strictly from row to row, so a new one goes in at its numeric place and not at
// the end. Texts may repeat: 10102 and 10110 share one.
constexpr ErrorText kErrorTexts[] = {
    {6, "Specified event object handle is invalid"},
    {8, "Insufficient memory available"},
    {87, "One or more parameters are invalid"},
    {258, "The wait operation timed out"},
    {995, "Overlapped operation aborted"},
    {996, "Overlapped I/O event object not in signaled state"},
    {997, "Overlapped operations will complete later"},
    {10004, "Interrupted function call"},
    {10009, "File handle is not valid"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10067, "Too many processes"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock"}, // "Winsock.dll version out of range.": the full stop comes early
    {10093, "Successful WSAStartup not yet performed"},
    {10101, "Graceful shutdown in progress"},
    {10102, "No more results"},
    {10103, "Call has been canceled"},
    {10104, "Procedure call table is invalid"},
    {10105, "Service provider is invalid"},
    {10106, "Service provider failed to initialize"},
    {10107, "System call failure"},
    {10108, "Service not found"},
    {10109, "Class type not found"},
    {10110, "No more results"},
    {10111, "Call was canceled"},
    {10112, "Database query was refused"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "This is a nonrecoverable error"},
    {11004, "Valid name, no data record of requested type"},
    {11005, "QoS receivers"},
    {11006, "QoS senders"},
    {11007, "No QoS senders"},
    {11008, "QoS no receivers"},
    {11009, "QoS request confirmed"},
    {11010, "QoS admission error"},
    {11011, "QoS policy failure"},
    {11012, "QoS bad style"},
    {11013, "QoS bad object"},
    {11014, "QoS traffic control error"},
    {11015, "QoS generic error"},
};

// Compares each code with the one before it, hence the start at 1; >= turns down a repeated code
// as well as a misplaced one.
constexpr bool IsSorted() {
    for (size_t i = 1; i < std::size(kErrorTexts); ++i)
        if (kErrorTexts[i - 1].code >= kErrorTexts[i].code)
            return false;
    return true;
}
// Checked while compiling: on an unsorted table std::lower_bound could miss a code that is there,
// and nothing would show it at run time.
static_assert(IsSorted(), "the error table is searched by bisection");

} // namespace

int FCQ_SocketErrorText(int code, char* buffer, int size) {
    // Past this test size is at least 1, so size - 1 below is never negative and std::clamp gets
    // its bounds in order.
    if (buffer == nullptr || size <= 0)
        return 0;
    const ErrorText* end = std::end(kErrorTexts);
    // Finds the first entry whose code is not below the one asked for, which need not be equal:
    // 10059 lands on 10060, and a code above 11015 gives end. So end is ruled out before it->code
    // is read, and a code that differs takes the fallback text.
    const ErrorText* it = std::lower_bound(std::begin(kErrorTexts), end, code,
                                           [](const ErrorText& e, int c) { return e.code < c; });
    int written = (it != end && it->code == code) ? std::snprintf(buffer, size, "%d:%s", code, it->text)
                                                  : std::snprintf(buffer, size, "%s", "Unkown error");
    // snprintf returns the length the whole text needs, not what fitted. Code 10054 needs 30
    // characters; with size 10 the buffer holds "10054:Con" and 30 becomes 9. A negative result,
    // an output error, becomes 0.
    return std::clamp(written, 0, size - 1);
}

CString FCQ_SocketErrorString(int code) {
    char text[kErrorTextSize];
    // The returned length is not needed, as the text ends with a NUL; CString takes its own copy
    // of the local buffer.
    FCQ_SocketErrorText(code, text, sizeof text);
    return CString(text);
}
