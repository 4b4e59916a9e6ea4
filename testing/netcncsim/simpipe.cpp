/*
 * Carries datagrams between attached sessions in memory. A session's send enters through Transmit
 * and Enqueue, which logs a decoded copy, asks the fault rule for its fate and lets Pass put it in
 * the ready queue or, with a latency, in the timed list. Deliver first moves expired timed
 * datagrams to the ready queue, then empties that queue into the sessions, whose replies come back
 * by the same path while it loops.
 */
#include "simpipe.h"

#include <algorithm>
#include <cstring>

namespace netcncsim {

namespace {
constexpr int kDeliveryLimit = 1000000; // a runaway exchange ends here instead of hanging a test
}

// Sessions still attached at this point must still exist, because each one is passed to
// FCQ_ClearSocket.
DatagramPipe::~DatagramPipe() {
    for (Attachment& attachment : m_attachments)
        FCQ_ClearSocket(attachment.session);
}

void DatagramPipe::Attach(FC_SESSION* session, Endpoint at) {
    m_attachments.push_back(Attachment{this, session, at});
    // The hook's context is the address of the list element. A std::list keeps it valid while
    // other sessions attach or detach; a vector could move it.
    FCQ_SetTransmit(session, &DatagramPipe::Transmit, &m_attachments.back());
}

void DatagramPipe::Detach(FC_SESSION* session) {
    FCQ_ClearSocket(session);
    m_attachments.remove_if([session](const Attachment& a) { return a.session == session; });
}

void DatagramPipe::Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port) {
    Attachment* self = static_cast<Attachment*>(context);
    const BYTE* bytes = static_cast<const BYTE*>(datagram);
    self->pipe->Enqueue(
        InFlight{self->at, Endpoint{address, port}, std::vector<BYTE>(bytes, bytes + length)});
}

void DatagramPipe::Enqueue(InFlight datagram) {
    SentDatagram record{datagram.from, datagram.to, {}};
    DecodeDatagram(datagram.bytes.data(), datagram.bytes.size(), datagram.to.port, record.packet);
    m_sent.push_back(record);
    const Fault fault = m_rule ? m_rule(record) : Fault::Deliver;
    switch (fault) {
    case Fault::Drop:
        return;
    case Fault::Delay:
        // Returning here skips the release below, so two delayed datagrams in a row both wait for
        // the next one that passes.
        m_held.push_back(std::move(datagram));
        return;
    case Fault::Duplicate:
        // Pass takes its datagram by value: this call copies it, and the call after the switch
        // moves the original.
        Pass(datagram, record);
        break;
    case Fault::Deliver:
        break;
    }
    Pass(std::move(datagram), record);
    // Held datagrams go straight to the ready queue; the latency rule is not asked about them.
    for (InFlight& held : m_held)
        m_queue.push_back(std::move(held));
    m_held.clear();
}

void DatagramPipe::Pass(InFlight datagram, const SentDatagram& record) {
    const DWORD latency = m_latency ? m_latency(record) : 0;
    if (latency == 0)
        m_queue.push_back(std::move(datagram));
    else
        m_timed.push_back(Timed{::GetTickCount(), latency, std::move(datagram)});
}

void DatagramPipe::ReleaseDue() {
    const DWORD now = ::GetTickCount();
    std::vector<Timed> due;
    for (auto it = m_timed.begin(); it != m_timed.end();) {
        // Unsigned subtraction survives the tick counter's wrap: sent at 0xFFFFFFF0 and now 0x10
        // gives 32 ms.
        if (now - it->sentTick >= it->latency) {
            due.push_back(std::move(*it));
            it = m_timed.erase(it);
        } else {
            ++it;
        }
    }
    // Earliest due first; datagrams due at the same time in the order they were sent.
    std::stable_sort(due.begin(), due.end(), [now](const Timed& a, const Timed& b) {
        // Compares how long each is overdue. At tick 100, one sent at 10 with latency 20 is 70
        // over and goes before one sent at 40 with latency 5, which is 55 over.
        return (now - a.sentTick) - a.latency > (now - b.sentTick) - b.latency;
    });
    for (Timed& t : due)
        m_queue.push_back(std::move(t.datagram));
}

void DatagramPipe::Inject(std::vector<BYTE> datagram, Endpoint from, Endpoint to) {
    // Injected datagrams skip the log, the fault rule and the latency rule.
    m_queue.push_back(InFlight{from, to, std::move(datagram)});
}

void DatagramPipe::InjectPacket(WORD seq, WORD type, const void* payload, size_t length, Endpoint from,
                                Endpoint to) {
    Inject(EncodeDatagram(seq, type, payload, length, to.port), from, to);
}

int DatagramPipe::Deliver() {
    // Runs once per call, so a reply that gets a latency during the loop waits for a later
    // Deliver().
    ReleaseDue();
    int delivered = 0;
    while (!m_queue.empty() && delivered < kDeliveryLimit) {
        // Taken out before the session sees it, because a reply sent from FCQ_OnPacket can append
        // to this queue.
        InFlight datagram = std::move(m_queue.front());
        m_queue.pop_front();
        for (Attachment& attachment : m_attachments) {
            // A datagram that matches no attachment is discarded and not counted.
            if (!(attachment.at == datagram.to))
                continue;
            FCQ_WhitenDatagram(datagram.to.port, datagram.bytes.data(), datagram.bytes.size());
            FCQ_OnPacket(attachment.session, datagram.bytes.data(), datagram.bytes.size(), datagram.from.ip,
                         datagram.from.port);
            ++delivered;
            break;
        }
    }
    return delivered;
}

int DatagramPipe::CountSent(Endpoint from, WORD type) const {
    int count = 0;
    for (const SentDatagram& datagram : m_sent)
        if (datagram.from == from && datagram.packet.type == type)
            ++count;
    return count;
}

FC_SESSION* CreateControllerSession() {
    FC_SESSION* session = FCQ_Create(0);
    FCQ_SetResponderMode(session, 1);
    return session;
}

} // namespace netcncsim
