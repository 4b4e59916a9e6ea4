/*
 * Drops a percentage of a session's outgoing datagrams by taking the place of its transmit
 * callback and passing the rest to the saved one. The destructor puts that one back, so the
 * session must outlive this object.
 */
#include "simlossy.h"

namespace netcncsim {

LossyTransmit::LossyTransmit(FC_SESSION* session, unsigned dropPercent, unsigned seed)
    : m_session(session), m_inner(session->transmit), m_innerContext(session->transmitContext),
      m_dropPercent(dropPercent), m_random(seed) {
    FCQ_SetTransmit(session, &LossyTransmit::Transmit, this);
}

LossyTransmit::~LossyTransmit() {
    FCQ_SetTransmit(m_session, m_inner, m_innerContext);
}

void LossyTransmit::Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port) {
    LossyTransmit* self = static_cast<LossyTransmit*>(context);
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // With 20, remainders 0 to 19 are dropped; 0 drops nothing.
        if (self->m_random() % 100 < self->m_dropPercent)
            return;
    }
    if (self->m_inner != nullptr)
        self->m_inner(self->m_innerContext, datagram, length, address, port);
}

} // namespace netcncsim
