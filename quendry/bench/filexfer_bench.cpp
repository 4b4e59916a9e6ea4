// A 10 MB file upload over loopback UDP, from a local file into the simulated controller's file store,
// each session on its own network thread; MB/s with no loss and with 1 % of the datagrams of both ends
// dropped (argument: loss in percent).
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "simfilestore.h"
#include "simlossy.h"
#include "simpipe.h"
#include "simudp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

// 10u << 20 is 10,485,760 bytes, so one upload counts as about 10.49 in the MB/s figure, which
// divides by 1e6.
constexpr size_t kFileBytes = 10u << 20;

void FileUpload(benchmark::State& state) {
    winport::TraceCapture quiet;
    char pattern[] = "/tmp/qd-filexfer-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    std::ofstream(folder + "job.dat", std::ios::binary) << std::string(kFileBytes, '\x5A');
    // The open request carries both names in one text: the local file as a Windows path, then "|"
    // and the name on the controller's side.
    const std::string text =
        std::string(static_cast<LPCSTR>(winport::WindowsPath(folder + "job.dat"))) + "|S:job.dat";
    netcncsim::FileStore store(folder + "controller");
    FC_SESSION* station = FCQ_Create(0);
    FC_SESSION* controller = netcncsim::CreateControllerSession();
    // The store is attached before the controller's network thread starts, so the session is not
    // yet in use by another thread.
    store.Attach(controller);
    {
        // The runners live in this inner block so that both are destroyed before the store is
        // detached and the sessions are freed below. The controller's comes first because the
        // connect needs its port.
        netcncsim::UdpSessionRunner controllerThread(controller);
        netcncsim::UdpSessionRunner stationThread(station);
        FCQ_UL_Connect(station, netcncsim::kLoopback, controllerThread.Port());
        while (FCQ_UL_GetState(station) != FC_STATE_CONNECTED)
            std::this_thread::yield();
        const unsigned loss = static_cast<unsigned>(state.range(0));
        // Loss begins only after the connection stands, so the handshake is not subject to the
        // drops. For argument 0 both pointers stay null and nothing is put in the sending path.
        std::unique_ptr<netcncsim::LossyTransmit> stationLoss, controllerLoss;
        if (loss != 0) {
            stationLoss = std::make_unique<netcncsim::LossyTransmit>(station, loss, 1);
            controllerLoss = std::make_unique<netcncsim::LossyTransmit>(controller, loss, 2);
        }
        for (auto _ : state) {
            if (FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, text.c_str()) != FC_FILE_OPENED) {
                state.SkipWithError("open refused");
                break;
            }
            // Both ends must report -1 before the result is read or another upload opens, since
            // one side can finish before the other. The 200 microsecond sleep bounds how finely
            // the end is seen.
            while (FCQ_UL_GetFileState(station) != -1 || FCQ_UL_GetFileState(controller) != -1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (FCQ_UL_GetFileResult(station) != 0) {
                state.SkipWithError("upload failed");
                break;
            }
        }
        // The loss objects go while their sessions still exist and before the disconnect.
        stationLoss.reset();
        controllerLoss.reset();
        FCQ_UL_Disconnect(station);
        // The wait stays inside the block because closing still needs the network threads running.
        while (FCQ_UL_GetState(station) != FC_STATE_CLOSED)
            std::this_thread::yield();
    }
    store.Detach(controller);
    FCQ_Destroy(station);
    FCQ_Destroy(controller);
    std::system(("rm -rf '" + folder + "'").c_str());
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(kFileBytes) / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

} // namespace

// Wall time is measured because the transfer runs on the network threads while this one mostly
// sleeps; its own processor time would say little.
BENCHMARK(FileUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
