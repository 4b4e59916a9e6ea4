// A network thread for one session over UDP on the loopback address: the socket is bound to
// 127.0.0.1 on a port of the system's choice, every datagram received is unwhitened with that port and
// handed to the session, and the session's timer step runs at least once a millisecond. The simulated
// controller runs its session this way; tests run the station's session the same way until the
// connector's own thread takes over.
#pragma once

#include "netcncdriver/flowcontrolqueue.h"

#include <atomic>
#include <thread>

namespace netcncsim {

class UdpSessionRunner {
public:
    // Binds the socket and installs it in the session; the thread starts at once. Check Ok().
    explicit UdpSessionRunner(FC_SESSION* session);
    ~UdpSessionRunner(); // stops the thread, takes the socket out of the session and closes it
    UdpSessionRunner(const UdpSessionRunner&) = delete;
    UdpSessionRunner& operator=(const UdpSessionRunner&) = delete;

    bool Ok() const { return m_socket != INVALID_SOCKET; }
    WORD Port() const { return m_port; }

private:
    void Run();

    FC_SESSION* m_session;
    SOCKET m_socket = INVALID_SOCKET;
    WORD m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace netcncsim
