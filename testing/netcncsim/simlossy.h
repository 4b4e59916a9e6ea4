// Loss on a real wire: wraps the transmit hook a session has (the UDP one) and drops a share of its
// datagrams, chosen by a seeded generator.
#pragma once

#include "netcncdriver/flowcontrolqueue.h"

#include <mutex>
#include <random>

namespace netcncsim {

class LossyTransmit {
public:
    // Takes over the session's current transmit hook; dropPercent of the datagrams never leave.
    LossyTransmit(FC_SESSION* session, unsigned dropPercent, unsigned seed);
    ~LossyTransmit(); // gives the session its own hook back
    LossyTransmit(const LossyTransmit&) = delete;
    LossyTransmit& operator=(const LossyTransmit&) = delete;

private:
    static void Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port);

    FC_SESSION* m_session;
    FCQ_TRANSMIT m_inner;
    void* m_innerContext;
    unsigned m_dropPercent;
    std::mutex m_mutex;
    std::mt19937 m_random;
};

} // namespace netcncsim
