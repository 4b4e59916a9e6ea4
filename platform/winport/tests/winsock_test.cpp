/*
 * Exercises the Winsock calls over real UDP sockets on the loopback address, then name look-up and
 * the adapter list. In the UDP tests one socket sends to the address the other was bound to, so no
 * fixed port is needed and nothing leaves the machine. The socket tests check the Windows results,
 * such as error codes read through WSAGetLastError right after the failing call. The adapter test
 * replaces the system's list with its own and has to put it back at the end.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Port 0 lets the system choose a free port, and getsockname then writes that port into addr,
// which makes addr usable as a destination. The checks are EXPECT because ASSERT needs a void
// function, so a socket is returned even after a failure. The caller closes it.
SOCKET BoundUdp(sockaddr_in& addr) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = inet_addr("127.0.0.1");
    any.sin_port = 0;
    EXPECT_EQ(bind(s, (sockaddr*)&any, sizeof any), 0);
    int len = sizeof addr;
    EXPECT_EQ(getsockname(s, (sockaddr*)&addr, &len), 0);
    EXPECT_EQ(len, int(sizeof addr));
    return s;
}

} // namespace

TEST(Winsock, UdpRoundTripOnLoopback) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    sockaddr_in a{}, b{};
    SOCKET sa = BoundUdp(a), sb = BoundUdp(b);
    EXPECT_NE(ntohs(b.sin_port), 0);
    int size = 64000, on = 1;
    EXPECT_EQ(setsockopt(sa, SOL_SOCKET, SO_SNDBUF, (const char*)&size, sizeof size), 0);
    EXPECT_EQ(setsockopt(sa, SOL_SOCKET, SO_RCVBUF, (const char*)&size, sizeof size), 0);
    EXPECT_EQ(setsockopt(sa, SOL_SOCKET, SO_BROADCAST, (const char*)&on, sizeof on), 0);
    EXPECT_EQ(setsockopt(sa, SOL_SOCKET, SO_REUSEADDR, (const char*)&on, sizeof on), 0);

    u_long nonBlocking = 1;
    // Without this the read from the empty socket below would block the test instead of failing at
    // once.
    ASSERT_EQ(ioctlsocket(sb, FIONBIO, &nonBlocking), 0);
    char buf[2048];
    sockaddr_in from{};
    int fromLen = sizeof from;
    EXPECT_EQ(recvfrom(sb, buf, sizeof buf - 1, 0, (sockaddr*)&from, &fromLen), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sb, &readable);
    timeval tv{0, 10};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &tv), 0); // nothing yet; the first argument is ignored
    EXPECT_EQ(tv.tv_usec, 10);                                 // the time-out is left as it was

    EXPECT_EQ(recvfrom(sb, buf, sizeof buf - 1, 0, NULL, NULL), SOCKET_ERROR); // NULL lengths still compile
    DWORD blocking = 0;
    EXPECT_EQ(ioctlsocket(sa, FIONBIO, &blocking), 0);

    // The array's closing zero is sent too: 2 bytes, 5 letters and the zero make a datagram of 8
    // bytes.
    const char msg[] = "\x5a\xa5hello";
    EXPECT_EQ(sendto(sa, msg, sizeof msg, 0, (sockaddr*)&b, sizeof b), int(sizeof msg));
    // select leaves only the ready sockets in a set, so after the empty result above the set has
    // to be filled again.
    FD_ZERO(&readable);
    FD_SET(sb, &readable);
    // Five seconds is only the upper bound; select returns as soon as the datagram is there.
    timeval wait{5, 0};
    ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
    EXPECT_TRUE(FD_ISSET(sb, &readable));
    EXPECT_EQ(recvfrom(sb, buf, sizeof buf - 1, 0, (sockaddr*)&from, &fromLen), int(sizeof msg));
    EXPECT_EQ(memcmp(buf, msg, sizeof msg), 0);
    // Both ports are in network byte order, so they compare without conversion.
    EXPECT_EQ(from.sin_port, a.sin_port);
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");

    EXPECT_EQ(closesocket(sa), 0);
    EXPECT_EQ(closesocket(sb), 0);
    // Closed a second time on purpose: the number no longer names a socket.
    EXPECT_EQ(closesocket(sb), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    fd_set none;
    FD_ZERO(&none);
    // Sets without any socket are refused with an error rather than used as a plain wait.
    EXPECT_EQ(select(0, &none, nullptr, nullptr, &tv), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSACleanup(), 0);
}

// The highest socket of the sets bounds the wait, wherever it sits: in a later word of its set, and in
// another set than the lower ones.
TEST(Winsock, SelectSeesTheHighestSocketOfEverySet) {
    sockaddr_in a{}, b{};
    SOCKET sa = BoundUdp(a), sb = BoundUdp(b);
    // 63 and 64 lie on either side of a 64-bit word border, 700 is bit 60 of the word with index
    // 10, and the last value is the highest number a set can hold.
    for (const int high : {63, 64, 700, FD_SETSIZE - 1}) {
        // Makes high a second descriptor of sb's socket, so a datagram sent to b can be read
        // through it. Closing high at the end of the round leaves sb open for the next one.
        ASSERT_EQ(dup2(sb, high), high);
        const char msg[] = "x";
        ASSERT_EQ(sendto(sa, msg, sizeof msg, 0, (sockaddr*)&b, sizeof b), int(sizeof msg));
        fd_set readable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        FD_SET(high, &readable);
        // The lower socket sits in another set and has no error to report, so the result 1 counts
        // high alone.
        FD_SET(sa, &failed);
        timeval wait{5, 0};
        ASSERT_EQ(select(0, &readable, nullptr, &failed, &wait), 1) << high;
        EXPECT_TRUE(FD_ISSET(high, &readable)) << high;
        char buf[16];
        EXPECT_EQ(recvfrom(high, buf, sizeof buf, 0, NULL, NULL), int(sizeof msg));
        EXPECT_EQ(close(high), 0);
    }
    EXPECT_EQ(closesocket(sa), 0);
    EXPECT_EQ(closesocket(sb), 0);
}

// A receive time-out given as Windows code gives it, a DWORD of milliseconds, and as a POSIX timeval.
TEST(Winsock, ReceiveTimeOutInMilliseconds) {
    sockaddr_in a{}, b{};
    SOCKET sa = BoundUdp(a), sb = BoundUdp(b);
    // 1250 ms must read back as 1 second and 250000 microseconds.
    const DWORD ms = 1250;
    ASSERT_EQ(setsockopt(sb, SOL_SOCKET, SO_RCVTIMEO, (const char*)&ms, sizeof ms), 0);
    timeval seen{};
    int seenLength = sizeof seen;
    ASSERT_EQ(getsockopt(sb, SOL_SOCKET, SO_RCVTIMEO, &seen, &seenLength), 0);
    EXPECT_EQ(seen.tv_sec, 1);
    EXPECT_GE(seen.tv_usec, 250000); // the system may round up to its timer tick
    EXPECT_LT(seen.tv_usec, 270000);

    const char msg[] = "ack";
    ASSERT_EQ(sendto(sa, msg, sizeof msg, 0, (sockaddr*)&b, sizeof b), int(sizeof msg));
    char buf[16];
    EXPECT_EQ(recvfrom(sb, buf, sizeof buf, 0, NULL, NULL), int(sizeof msg)); // a waiting datagram

    const DWORD shortWait = 5;
    ASSERT_EQ(setsockopt(sb, SOL_SOCKET, SO_RCVTIMEO, (const char*)&shortWait, sizeof shortWait), 0);
    EXPECT_EQ(recvfrom(sb, buf, sizeof buf, 0, NULL, NULL), SOCKET_ERROR); // nothing came in time
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    // The same option as seconds and microseconds: 20000 is 20 ms, and the upper bound below
    // leaves room for rounding up.
    const timeval posix{0, 20000};
    ASSERT_EQ(setsockopt(sb, SOL_SOCKET, SO_RCVTIMEO, &posix, sizeof posix), 0);
    ASSERT_EQ(getsockopt(sb, SOL_SOCKET, SO_RCVTIMEO, &seen, &seenLength), 0);
    EXPECT_EQ(seen.tv_sec, 0);
    EXPECT_GE(seen.tv_usec, 20000);
    EXPECT_LT(seen.tv_usec, 40000);
    const int size = 4096; // other options pass through
    EXPECT_EQ(setsockopt(sb, SOL_SOCKET, SO_RCVBUF, &size, sizeof size), 0);
    EXPECT_EQ(closesocket(sa), 0);
    EXPECT_EQ(closesocket(sb), 0);
}

TEST(Winsock, NamesAndAddresses) {
    char host[256] = {};
    EXPECT_EQ(gethostname(host, sizeof host), 0);
    EXPECT_NE(host[0], 0);
    // 192, 168, 1 and 20 are C0, A8, 01 and 14 in hex; the result is in network byte order.
    EXPECT_EQ(inet_addr("192.168.1.20"), htonl(0xC0A80114));
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->h_addrtype, AF_INET);
}

TEST(Winsock, AdapterListFromTheSystemOrTheTest) {
    // The loopback address is the one entry that can be expected on whatever machine runs the
    // test.
    bool loopback = false;
    for (const auto& a : winport::LocalAdapters())
        loopback = loopback || a.address == "127.0.0.1";
    EXPECT_TRUE(loopback);

    std::vector<winport::LocalAdapter> fake{{"eth9", {1, 2, 3, 4, 5, 6}, "10.1.2.3", "255.255.0.0"},
                                            {"wlan7", {}, "192.168.5.6", "255.255.255.0"}};
    winport::SetFakeAdapters(&fake);
    // The usual two calls: the first, without a buffer, fails and writes the size needed, and the
    // second passes that size with a buffer large enough.
    ULONG size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO));
    std::vector<IP_ADAPTER_INFO> buf(2);
    ASSERT_EQ(GetAdaptersInfo(buf.data(), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf[0].AdapterName, "eth9");
    EXPECT_EQ(buf[0].Address[5], 6);
    EXPECT_STREQ(buf[0].IpAddressList.IpMask.String, "255.255.0.0");
    // The entries are linked by pointers into the caller's own buffer, so it must not move while
    // the list is walked.
    ASSERT_EQ(buf[0].Next, &buf[1]);
    EXPECT_STREQ(buf[1].IpAddressList.IpAddress.String, "192.168.5.6");
    EXPECT_EQ(buf[1].Next, nullptr);
    // An empty list stands for a machine without adapters, unlike the null below, which takes the
    // test's list away before its vectors go out of scope.
    std::vector<winport::LocalAdapter> none;
    winport::SetFakeAdapters(&none);
    EXPECT_EQ(GetAdaptersInfo(buf.data(), &size), ERROR_NO_DATA);
    winport::SetFakeAdapters(nullptr);
}
