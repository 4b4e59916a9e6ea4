/*
 * Runs one session on its own thread. The constructor binds a loopback socket, gives it to the
 * session and starts Run, which alternates between draining the socket and the session's timer
 * step until the destructor raises the stop flag.
 */
#include "simudp.h"

namespace netcncsim {

namespace {
constexpr long kWaitMicroseconds = 1000; // longest wait for a datagram between two timer steps
}

UdpSessionRunner::UdpSessionRunner(FC_SESSION* session) : m_session(session) {
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == INVALID_SOCKET)
        return;
    // The port stays zero, which makes bind pick a free one; getsockname then reads it back.
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return;
    }
    m_port = ntohs(local.sin_port);
    FCQ_SetSocket(m_session, m_socket);
    // Started last, because Run uses m_socket and m_port without a lock.
    m_thread = std::thread([this] { Run(); });
}

UdpSessionRunner::~UdpSessionRunner() {
    m_stop = true;
    // The thread must have ended before the socket is cleared and closed, since Run uses it until
    // then.
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket != INVALID_SOCKET) {
        FCQ_ClearSocket(m_session);
        closesocket(m_socket);
    }
}

void UdpSessionRunner::Run() {
    // The spare bytes let an oversized datagram show a length above the maximum instead of being
    // cut down to it.
    BYTE datagram[FC_MAX_DATAGRAM + 64];
    while (!m_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        const timeval wait = {0, kWaitMicroseconds};
        select(0, &readable, nullptr, nullptr, &wait);
        for (;;) {
            sockaddr_in from = {};
            int fromLength = sizeof from;
            const ssize_t n = recvfrom(m_socket, datagram, sizeof datagram, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0)
                break;
            // An empty datagram is legal in UDP and does not mean the socket is drained.
            if (n == 0)
                continue;
            FCQ_WhitenDatagram(m_port, datagram, static_cast<size_t>(n));
            FCQ_OnPacket(m_session, datagram, static_cast<size_t>(n), ntohl(from.sin_addr.s_addr),
                         ntohs(from.sin_port));
        }
        FCQ_Poll(m_session);
    }
}

} // namespace netcncsim
