// File uploads over loopback UDP: the station's session and the simulated controller with its file
// store, each on its own network thread, with and without loss on both wires.
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "qdtesttmp.h"
#include "simfilestore.h"
#include "simlossy.h"
#include "simpipe.h"
#include "simudp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Polls the condition every millisecond, testing it before the clock, so a condition that already
// holds succeeds even with a limit of zero. The steady clock keeps changes to the wall time from
// stretching or cutting the wait.
bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Binary mode keeps the bytes as stored. A file that can't be opened reads as an empty string,
// which fails the comparison below because no case uploads zero bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(FileTransferUdp, UploadsArriveByteIdentical) {
    winport::TraceCapture quiet;
    std::string pattern = qdtest::TempPath("qd-filexfer-udp-XXXXXX");
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string and
    // holds the real folder name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = std::string(pattern) + "/";
    netcncsim::FileStore store(folder + "controller");
    FC_SESSION* station = FCQ_Create(0);
    FC_SESSION* controller = netcncsim::CreateControllerSession();
    store.Attach(controller);
    {
        // The inner scope ends both runners before the store is detached and the sessions are
        // destroyed.
        netcncsim::UdpSessionRunner controllerThread(controller);
        netcncsim::UdpSessionRunner stationThread(station);
        ASSERT_TRUE(controllerThread.Ok() && stationThread.Ok());
        FCQ_UL_Connect(station, netcncsim::kLoopback, controllerThread.Port());
        ASSERT_TRUE(WaitFor([&] { return FCQ_UL_GetState(station) == FC_STATE_CONNECTED; }));

        struct Case {
            size_t size;
            unsigned lossPercent;
        };
        // All four uploads share one connection, so each also depends on the one before it having
        // left both sessions idle.
        for (const Case c : {Case{1, 0}, Case{1500, 0}, Case{300 * 1024, 0}, Case{300 * 1024, 5}}) {
            SCOPED_TRACE(std::to_string(c.size) + " bytes, loss " + std::to_string(c.lossPercent) + "%");
            std::unique_ptr<netcncsim::LossyTransmit> stationLoss, controllerLoss;
            if (c.lossPercent != 0) {
                stationLoss = std::make_unique<netcncsim::LossyTransmit>(station, c.lossPercent, 11);
                controllerLoss = std::make_unique<netcncsim::LossyTransmit>(controller, c.lossPercent, 12);
            }
            // Seeding with the size repeats the same contents on each run. The two 307200-byte
            // cases send equal bytes, and the loss figure in the name keeps their files apart.
            std::mt19937 random(static_cast<unsigned>(c.size));
            std::string bytes(c.size, '\0');
            for (char& b : bytes)
                b = static_cast<char>(random());
            const std::string name =
                "up" + std::to_string(c.size) + "-" + std::to_string(c.lossPercent) + ".dat";
            // The temporary stream closes at the end of this statement, so the whole file is on
            // disk before the station opens it.
            std::ofstream(folder + name, std::ios::binary) << bytes;
            const std::string text =
                std::string(static_cast<LPCSTR>(winport::WindowsPath(folder + name))) + "|S:" + name;
            ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, text.c_str()), 2);
            // Both ends must return to -1, since the stored file is read back right after the
            // wait.
            ASSERT_TRUE(WaitFor(
                [&] { return FCQ_UL_GetFileState(station) == -1 && FCQ_UL_GetFileState(controller) == -1; }));
            EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
            // Comparing to a bool keeps a mismatch from printing up to 300 KB of binary data.
            EXPECT_EQ(ReadFile(store.PathOf('S', name)) == bytes, true);
            EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
        }
        FCQ_UL_Disconnect(station);
        EXPECT_TRUE(WaitFor([&] { return FCQ_UL_GetState(station) == FC_STATE_CLOSED; }));
    }
    store.Detach(controller);
    FCQ_Destroy(station);
    FCQ_Destroy(controller);
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
