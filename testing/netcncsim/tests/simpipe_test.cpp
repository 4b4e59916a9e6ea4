// The pipe's faults, seen through the answers of a controller session to request packets.
#include "netcncdriver/fcresponder.h"
#include "simpipe.h"

#include <gtest/gtest.h>

#include <vector>

namespace netcncsim {
namespace {

TEST(DatagramPipe, FaultsDecideWhatArrivesAndInWhichOrder) {
    winport::FakeClock clock;
    winport::TraceCapture quiet;
    const Endpoint stationAt{kLoopback, 40000};
    const Endpoint controllerAt{kLoopback, 7878};
    FC_SESSION* station = FCQ_Create(0);
    FC_SESSION* controller = CreateControllerSession();
    // Each case lists the answers in the order the controller sends them. With Delay, PAUSE is
    // held until RESUME has passed, so RESUME is answered first.
    const struct {
        Fault fault; // applied to the first of two requests, PAUSE then RESUME
        std::vector<WORD> answers;
    } cases[] = {
        {Fault::Deliver, {FC_PACKET_TYPE_PAUSE_ACK, FC_PACKET_TYPE_RESUME_ACK}},
        {Fault::Drop, {FC_PACKET_TYPE_RESUME_ACK}},
        {Fault::Duplicate, {FC_PACKET_TYPE_PAUSE_ACK, FC_PACKET_TYPE_PAUSE_ACK, FC_PACKET_TYPE_RESUME_ACK}},
        {Fault::Delay, {FC_PACKET_TYPE_RESUME_ACK, FC_PACKET_TYPE_PAUSE_ACK}},
    };
    for (const auto& c : cases) {
        // Each case gets a new pipe with an empty log, while the two sessions are shared by all
        // cases.
        DatagramPipe pipe;
        pipe.Attach(station, stationAt);
        pipe.Attach(controller, controllerAt);
        int count = 0;
        pipe.SetFaultRule([&](const SentDatagram& d) {
            // The count rises only for the station's datagrams, because && stops at a different
            // sender. The controller's answers therefore never use up the fault.
            return d.from == stationAt && count++ == 0 ? c.fault : Fault::Deliver;
        });
        // The controller answers requests to its peer; make the station its peer.
        controller->peerAddress = stationAt.ip;
        controller->peerPort = stationAt.port;
        FCQ_SendControl(station, FC_PACKET_TYPE_PAUSE, 0, nullptr, 0, controllerAt.ip, controllerAt.port);
        FCQ_SendControl(station, FC_PACKET_TYPE_RESUME, 0, nullptr, 0, controllerAt.ip, controllerAt.port);
        // One call is enough: the answers are queued while the requests are being delivered.
        pipe.Deliver();
        std::vector<WORD> answers;
        // The log is in sending order, so the order of the answers shows the order in which the
        // requests arrived.
        for (const SentDatagram& d : pipe.Sent())
            if (d.from == controllerAt) {
                answers.push_back(d.packet.type);
                EXPECT_EQ(d.to, stationAt);
            }
        EXPECT_EQ(answers, c.answers) << static_cast<int>(c.fault);
        pipe.Detach(station);
        pipe.Detach(controller);
    }
    // Destroyed only after the last pipe is gone, since a pipe must not outlive a session attached
    // to it.
    FCQ_Destroy(station);
    FCQ_Destroy(controller);
}

} // namespace
} // namespace netcncsim
