// The controller simulator as a program, for demonstrations: one simulated controller on loopback UDP
// whose drives are folders below a store folder. It prints where it listens, then what happens, one line
// each, and flushes every line so a script can follow it:
//
//   listening 127.0.0.1:<port>
//   session open
//   stored S:<name> <bytes> bytes
//   check S:<name> ok: ... | FAULT: ...     (for a stored data file, named *.dat: the data file checker's
//                                           verdict, see testing/ctrlcheck)
//   session closed
//
// While a station holds its session the controller reports, every status period, a machine at rest and
// online (a status record in a data block), as a machine waiting for its job does.
//
//   netcncsimulator <store folder> [seconds, default 60] [status period in ms, default 250]
//
// It ends after the given seconds or at SIGINT or SIGTERM. Exit codes: 0 done, 2 bad arguments, 3 no
// socket.
#include "ctrlfilecheck.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/fcresponder.h"
#include "simcontroller.h"
#include "simfilestore.h"
#include "simsettings.h"

#include <atomic>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

// The stored files of a drive folder with their sizes; files still being written are not listed.
std::map<std::string, uintmax_t> StoredFiles(const fs::path& folder) {
    std::map<std::string, uintmax_t> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.find(".part") == std::string::npos)
            files[name] = entry.file_size(error);
    }
    return files;
}

// A controller data file by its name: the ".dat" extension, in any case.
bool IsDataFileName(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = (char)std::tolower((unsigned char)c);
    return ext == ".dat";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string root = std::string(argv[1]) + "/";
    const int seconds = argc > 2 ? atoi(argv[2]) : 60;
    const int statusMs = argc > 3 ? atoi(argv[3]) : 250;
    if (seconds <= 0 || statusMs <= 0)
        return 2;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    netcncsim::SimController sim;
    if (!sim.Ok())
        return 3;
    sim.SetSettings(0, netcncsim::WorkingMachineSettings());
    netcncsim::FileStore store(root);
    store.Attach(sim.Session());
    std::printf("listening 127.0.0.1:%u\n", unsigned(sim.Port()));
    std::fflush(stdout);

    const fs::path drive = fs::path(store.PathOf('S', "x")).parent_path();
    auto known = StoredFiles(drive);
    bool open = false;
    CNC_COMMAND_RECORD status{};
    status.kind = CNC_KIND_STATUS;
    status.sub = 1;                      // X, Y and Z follow
    status.arg1 = CNC_STATUS_ONLINE_BIT; // at rest, online
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(statusMs));
        const bool nowOpen = FCQ_UL_GetState(sim.Session()) == FC_STATE_CONNECTED;
        if (nowOpen != open) {
            open = nowOpen;
            std::printf(open ? "session open\n" : "session closed\n");
        }
        if (open)
            FCQ_SendBlocks(sim.Session(), 1, 1, &status, sizeof status);
        for (const auto& [name, size] : StoredFiles(drive)) {
            auto it = known.find(name);
            if (it == known.end() || it->second != size) {
                std::printf("stored S:%s %ju bytes\n", name.c_str(), size);
                if (IsDataFileName(name))
                    std::printf("check S:%s %s\n", name.c_str(),
                                ctrlcheck::CheckDataFile((drive / name).string()).text.c_str());
            }
        }
        known = StoredFiles(drive);
        std::fflush(stdout);
    }
    store.Detach(sim.Session());
    return 0;
}
