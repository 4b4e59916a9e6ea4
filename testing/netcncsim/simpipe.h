// An in-memory datagram network for sessions, with fault injection: the wire between the station's
// session and a simulated controller's session in deterministic tests. Each attached session sends
// through the pipe (sealed and whitened as on UDP) and receives what is addressed to its address and
// port, unwhitened with that port, exactly as the network thread hands datagrams on.
//
// Nothing moves until Deliver() is called; datagrams sent while delivering join the queue, so one call
// runs an exchange to its end. A fault rule decides the fate of each datagram as it is sent. A latency
// rule holds each datagram (each copy of a doubled one on its own) for a time on the tick clock (the
// fake one in tests): it arrives at the first Deliver() once that time has passed, held datagrams in the
// order they fell due, so a wire that delays and reorders stays deterministic.
#pragma once

#include "netcncdriver/flowcontrolqueue.h"
#include "simcodec.h"

#include <deque>
#include <functional>
#include <list>
#include <vector>

namespace netcncsim {

struct Endpoint {
    DWORD ip = 0; // host order
    WORD port = 0;
    bool operator==(const Endpoint&) const = default;
};

inline constexpr DWORD kLoopback = 0x7F000001;

enum class Fault {
    Deliver,
    Drop,
    Duplicate, // delivered twice
    Delay,     // held back and delivered after the next datagram that passes
};

struct SentDatagram {
    Endpoint from;
    Endpoint to;
    Packet packet; // in clear
};

class DatagramPipe {
public:
    using FaultRule = std::function<Fault(const SentDatagram& datagram)>;
    using LatencyRule = std::function<DWORD(const SentDatagram& datagram)>; // milliseconds

    DatagramPipe() = default;
    DatagramPipe(const DatagramPipe&) = delete;
    DatagramPipe& operator=(const DatagramPipe&) = delete;
    ~DatagramPipe();

    // Routes the session's datagrams through the pipe and delivers those for `at` to it.
    void Attach(FC_SESSION* session, Endpoint at);
    void Detach(FC_SESSION* session);

    void SetFaultRule(FaultRule rule) { m_rule = std::move(rule); }
    void SetLatencyRule(LatencyRule rule) { m_latency = std::move(rule); }

    // Queues a datagram as it would arrive on the wire (already whitened for `to`), from any sender.
    void Inject(std::vector<BYTE> datagram, Endpoint from, Endpoint to);
    // Queues a packet sealed and whitened for `to`.
    void InjectPacket(WORD seq, WORD type, const void* payload, size_t length, Endpoint from, Endpoint to);

    // Delivers queued datagrams, replies included, until the queue is empty; returns how many arrived.
    int Deliver();

    // Everything sent through the pipe, in order, faults applied or not.
    const std::vector<SentDatagram>& Sent() const { return m_sent; }
    int CountSent(Endpoint from, WORD type) const;
    void ClearSent() { m_sent.clear(); }

private:
    struct Attachment {
        DatagramPipe* pipe;
        FC_SESSION* session;
        Endpoint at;
    };
    struct InFlight {
        Endpoint from;
        Endpoint to;
        std::vector<BYTE> bytes;
    };
    struct Timed {
        DWORD sentTick;
        DWORD latency;
        InFlight datagram;
    };
    static void Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port);
    void Enqueue(InFlight datagram);
    // Into the queue now, or held by the latency rule.
    void Pass(InFlight datagram, const SentDatagram& record);
    void ReleaseDue();

    std::list<Attachment> m_attachments;
    std::deque<InFlight> m_queue;
    std::vector<InFlight> m_held;
    std::vector<SentDatagram> m_sent;
    std::vector<Timed> m_timed; // in the order sent
    FaultRule m_rule;
    LatencyRule m_latency;
};

// The controller's end of a session: the session code itself, listening in responder mode.
FC_SESSION* CreateControllerSession();

} // namespace netcncsim
