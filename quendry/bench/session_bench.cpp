// The session over loopback UDP against the limit of the same machine.
//   SessionUpload: 10 MB from the station's session to a simulated controller's, 1024-byte data packets,
//     each on its own network thread; blocks per second.
//   ConnectorUpload: the same 10 MB as a file upload through the station's connector (its own network
//     thread, the one the station and the device panel use) into the simulated controller's file store;
//     1024-byte file blocks per second. Argument 1: every core kept busy by spinning threads meanwhile.
//     The benchmark looks for the end once a millisecond, as a progress display would (a look does not
//     wait for the session's lock, which the network thread holds across each send).
//   RawStopAndWait: the bare exchange the session is built on, a 1 KiB datagram and a 10-byte answer
//     between two sockets, one waiting for the other; blocks per second (argument as above). The ratio
//     of the two is the session's overhead.
//   IdleSessionCpu: processor time that a connected, idle pair of sessions (both network threads) uses
//     per second of wall time.
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "netcncdriver/netcnconnector.h"
#include "simcontroller.h"
#include "simfilestore.h"
#include "simpipe.h"
#include "simudp.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kUploadBytes = 10u << 20;
constexpr int kPacketBytes = FC_DATA_PAYLOAD_MAX;
constexpr int kBlocks = static_cast<int>(kUploadBytes / kPacketBytes);

void WaitFor(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::yield();
}

struct ConnectedPair {
    winport::TraceCapture quiet;
    FC_SESSION* station = FCQ_Create(0);
    FC_SESSION* controller = netcncsim::CreateControllerSession();
    netcncsim::UdpSessionRunner controllerThread{controller};
    netcncsim::UdpSessionRunner stationThread{station};
    ConnectedPair() {
        FCQ_UL_Connect(station, netcncsim::kLoopback, controllerThread.Port());
        WaitFor([&] { return FCQ_UL_GetState(station) == FC_STATE_CONNECTED; });
    }
    ~ConnectedPair() {
        FCQ_UL_Disconnect(station);
        WaitFor([&] { return FCQ_UL_GetState(station) == FC_STATE_CLOSED; });
    }
};

void SessionUpload(benchmark::State& state) {
    ConnectedPair pair;
    const std::vector<BYTE> packet(kPacketBytes, 0x5A);
    std::vector<BYTE> sink(64 * 1024);
    for (auto _ : state) {
        size_t sent = 0, received = 0;
        while (received < kUploadBytes) {
            while (sent < kUploadBytes && FCQ_UL_CanSend(pair.station) == 1)
                sent += static_cast<size_t>(FCQ_UL_Send(pair.station, packet.data(), kPacketBytes, 0, 0));
            const int n = FCQ_ReceiveRaw(pair.controller, sink.data(), static_cast<int>(sink.size()));
            received += static_cast<size_t>(n);
            if (n == 0)
                std::this_thread::yield();
        }
    }
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(kBlocks) * state.iterations(), benchmark::Counter::kIsRate);
}

// Spinning threads on every core while it lives (none for argument 0), so that a row shows its speed on
// a machine whose processors are all taken.
class BusyCores {
public:
    explicit BusyCores(const benchmark::State& state) {
        const int count = state.range(0) == 0 ? 0 : static_cast<int>(std::thread::hardware_concurrency());
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

void ConnectorUpload(benchmark::State& state) {
    winport::TraceCapture quiet;
    char pattern[] = "/tmp/qd-connector-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    std::ofstream(folder + "job.dat", std::ios::binary) << std::string(kUploadBytes, '\x5A');
    const std::string text =
        std::string(static_cast<LPCSTR>(winport::WindowsPath(folder + "job.dat"))) + "|S:job.dat";
    {
        netcncsim::SimController controller;
        netcncsim::FileStore store(folder + "controller");
        store.Attach(controller.Session());
        CNetCNConnector connector;
        connector.SetControllerPort(controller.Port());
        CNC_PROFILE target{};
        target.ip = netcncsim::kLoopback;
        target.port = controller.Port();
        target.xid = controller.Identity(0).xid;
        connector.Connect(&target);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto connected = [&] { return connector.GetDeviceState() == FC_STATE_CONNECTED; };
        while (!connected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!connected()) {
            state.SkipWithError("no connection");
        } else {
            BusyCores load(state);
            for (auto _ : state) {
                if (!connector.SendFile(text.c_str(), FC_FILE_OP_PUT)) {
                    state.SkipWithError("open refused");
                    break;
                }
                while (connector.GetFileState() >= 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(1000));
                if (connector.GetFileResult() != 0) {
                    state.SkipWithError("upload failed");
                    break;
                }
            }
        }
        connector.Disconnect();
        connector.Stop();
        store.Detach(controller.Session());
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(kBlocks) * state.iterations(), benchmark::Counter::kIsRate);
}

SOCKET LoopbackSocket(WORD& port) {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    port = ntohs(local.sin_port);
    return s;
}

void RawStopAndWait(benchmark::State& state) {
    WORD clientPort = 0, serverPort = 0;
    const SOCKET client = LoopbackSocket(clientPort);
    const SOCKET server = LoopbackSocket(serverPort);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::thread answerer([&] {
        BYTE buffer[2048];
        const BYTE answer[10] = {};
        for (;;) {
            sockaddr_in from = {};
            int fromLength = sizeof from;
            const ssize_t n =
                recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 1)
                return; // a 1-byte datagram ends the answerer
            sendto(server, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
    });
    to.sin_port = htons(serverPort);
    const std::vector<BYTE> packet(kPacketBytes + FC_HEADER_SIZE, 0x5A);
    BYTE answer[64];
    BusyCores load(state);
    for (auto _ : state)
        for (int i = 0; i < kBlocks; ++i) {
            sendto(client, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            recv(client, answer, sizeof answer, 0);
        }
    const BYTE stop = 0;
    sendto(client, &stop, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    answerer.join();
    closesocket(client);
    closesocket(server);
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(kBlocks) * state.iterations(), benchmark::Counter::kIsRate);
}

double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void IdleSessionCpu(benchmark::State& state) {
    ConnectedPair pair;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        Sleep(1000);
        cpu += ProcessCpuSeconds() - start;
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(SessionUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(ConnectorUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RawStopAndWait)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(IdleSessionCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
