// The session over real UDP on 127.0.0.1: the station's session and the simulated controller's, each on
// its own network thread, with the test thread sending and reading as the user interface thread does.
#include "netcncdriver/flowcontrolqueue.h"
#include "simpipe.h"
#include "simudp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each WaitFor call gets this limit to itself, so connecting, exchanging and closing may each take
// up to 20 seconds.
constexpr DWORD kLimitMs = 20000;

// Polls on the calling thread and tests the condition before the clock, so a condition that
// already holds succeeds at once.
bool WaitFor(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, or 512 ms.
        if (GetTickCount() - start > kLimitMs)
            return false;
        Sleep(1);
    }
    return true;
}

// The content depends on i alone, so the receiving side rebuilds the expected block from its own
// count. Filler lengths go up and down: block 76 has 988 filler bytes, block 77 has 1001 % 990 =
// 11.
std::vector<BYTE> Block(int i) {
    const std::string data =
        "udp block " + std::to_string(i) + std::string(static_cast<size_t>(i * 13 % 990), 'u');
    // The third field carries the block number, which Exchange expects back as the received
    // parameter. The fourth counts the payload without the header.
    const FC_BLOCK_HEADER header{1, 0, static_cast<DWORD>(i), static_cast<DWORD>(data.size())};
    std::vector<BYTE> bytes(sizeof header + data.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, data.data(), data.size());
    return bytes;
}

// Sends kBlocks blocks on `from` as the ring allows and checks them arriving in order on `to`.
void Exchange(FC_SESSION* a, FC_SESSION* b, int blocks) {
    int sentA = 0, sentB = 0, gotA = 0, gotB = 0;
    // Handles one direction and returns nothing, because gtest's ASSERT macros need a void
    // function; progress goes back through the counter references.
    const auto pump = [&](FC_SESSION* from, int& sent, FC_SESSION* to, int& got) {
        // A full ring ends this loop instead of blocking, so the same thread goes on to read and
        // tries again at the next poll.
        while (sent < blocks && FCQ_UL_CanSend(from) == 1) {
            const std::vector<BYTE> block = Block(sent);
            ASSERT_EQ(FCQ_UL_Send(from, block.data(), static_cast<int>(block.size()), 0, 0),
                      static_cast<int>(block.size()));
            ++sent;
        }
        char buffer[2048];
        DWORD type = 0, parameter = 0;
        int n;
        // Receive delivers the payload without its header, hence the offset in the comparison
        // below. The longest of the 600 blocks, number 533, has 13 + 989 = 1002 bytes and fits the
        // buffer.
        while ((n = FCQ_UL_Receive(to, buffer, sizeof buffer, &type, &parameter, nullptr, nullptr)) > 0) {
            const std::vector<BYTE> expected = Block(got);
            ASSERT_EQ(std::vector<BYTE>(buffer, buffer + n),
                      std::vector<BYTE>(expected.begin() + sizeof(FC_BLOCK_HEADER), expected.end()));
            EXPECT_EQ(parameter, static_cast<DWORD>(got));
            ++got;
        }
    };
    // Both directions advance in each poll, and only received blocks count towards the end.
    EXPECT_TRUE(WaitFor([&] {
        pump(a, sentA, b, gotB);
        pump(b, sentB, a, gotA);
        return gotA == blocks && gotB == blocks;
    }));
}

TEST(SessionOverUdp, ConnectExchangeAndClose) {
    winport::TraceCapture quiet;
    FC_SESSION* station = FCQ_Create(0);
    FC_SESSION* controller = netcncsim::CreateControllerSession();
    {
        // The inner scope ends both runners before FCQ_Destroy is called on the sessions they were
        // given.
        netcncsim::UdpSessionRunner controllerThread(controller);
        netcncsim::UdpSessionRunner stationThread(station);
        ASSERT_TRUE(controllerThread.Ok() && stationThread.Ok());
        FCQ_UL_Connect(station, netcncsim::kLoopback, controllerThread.Port());
        ASSERT_TRUE(WaitFor([&] { return FCQ_UL_GetState(station) == FC_STATE_CONNECTED; }));
        // The test never tells the controller the station's port; the session has it once the
        // connection stands.
        EXPECT_EQ(controller->peerPort, stationThread.Port());

        Exchange(station, controller, 600); // more than two rings' worth each way

        FCQ_UL_Disconnect(station);
        // The two ends finish differently: the station closes, while the controller goes back to
        // listening for another connection.
        EXPECT_TRUE(WaitFor([&] {
            return FCQ_UL_GetState(station) == FC_STATE_CLOSED &&
                   FCQ_UL_GetState(controller) == FC_STATE_LISTENING;
        }));
    }
    FCQ_Destroy(station);
    FCQ_Destroy(controller);
}

} // namespace
