// The panel program simulator. It opens "PanelTx_<job>" (the panel's commands) and "PanelRx_<job>" (the
// station's replies) with 128 slots, as the panel program does, and acts as told:
//
//   panelsim echo <job> <count>     pops count replies from PanelRx (waiting up to 10 s for each) and
//                                   pushes each back unchanged as a command into PanelTx
//   panelsim fill <job>             pushes numbered commands into PanelTx until the ring refuses one;
//                                   the exit code is the number stored
//   panelsim oversize <job>         pushes one 300-byte command (bytes 0, 1, 2, ...); the exit code is the
//                                   length the queue stored
//   panelsim state <job> <word>     exit code 0 when the state word of PanelRx is word
//   panelsim hold <job> <ms>        takes the lock of PanelTx, holds it ms, releases it
//   panelsim die <job>              takes the lock of PanelTx and ends without releasing it
//   panelsim exit <job>             pushes the Exit command (code 9, no payload) into PanelTx
//   panelsim watch <job> <seconds>  prints the state word and error text of PanelRx whenever they change,
//                                   and every reply it pops, one line each, for the given seconds
//   panelsim clean <job>            opens the names of both queues and their locks without making them,
//                                   which removes what an ended program left of them (a name some
//                                   running program still holds is left alone)
//
// Told to end (SIGTERM, SIGINT or SIGHUP), it stops waiting and closes its queues before it ends, so that
// the last of the two programs to close a queue removes it.
//
// Other exit codes: 2 bad arguments, 3 a queue could not be opened, 4 a step failed.
#include "sharedmemoryqueue.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBadArguments = 2;
constexpr int kNoQueue = 3;
constexpr int kFailed = 4;
constexpr auto kReplyWait = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(20);

volatile std::sig_atomic_t g_endRequested = 0;

void RequestEnd(int) {
    g_endRequested = 1;
}

void EndOnSignals() {
    struct sigaction action = {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Sleeps for the given time in steps; false when told to end meanwhile.
bool Pause(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!g_endRequested) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kPollStep));
    }
    return false;
}

// Opening a name without making it removes it when no program holds it any more.
void RemoveLeftNames(const char* job) {
    for (const char* prefix : {"PanelTx_", "PanelRx_"}) {
        CString name;
        name.Format("%s%s", prefix, job);
        if (HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, name))
            CloseHandle(mapping);
        name += "-Mutex";
        if (HANDLE mutex = OpenMutex(SYNCHRONIZE, FALSE, name))
            CloseHandle(mutex);
    }
}

bool OpenQueue(CSharedMemoryQueue& queue, const char* prefix, const char* job) {
    CString name;
    name.Format("%s%s", prefix, job);
    return queue.Create(name, kPanelQueueSlots) == 1;
}

int Echo(CSharedMemoryQueue& tx, CSharedMemoryQueue& rx, int count) {
    for (int i = 0; i < count; ++i) {
        BYTE message[kQueueMessageMax];
        int length = 0;
        const auto until = std::chrono::steady_clock::now() + kReplyWait;
        while (rx.GetUsedCount() == 0) {
            if (std::chrono::steady_clock::now() > until || g_endRequested)
                return kFailed;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        length = rx.Pop(message, sizeof message);
        if (tx.Push(message, length) != length)
            return kFailed;
    }
    return 0;
}

// One reply as a line: its code, its length and what the panel reads from it.
void PrintReply(const BYTE* message, int length) {
    if (length < 4) {
        std::printf("reply of %d bytes\n", length);
        return;
    }
    const unsigned code = message[0] | message[1] << 8;
    const int payload = length - 4;
    std::printf("reply %u", code);
    if (code == 30 && payload >= 1)
        std::printf(": job file %s", message[4] == 1 ? "opened" : "not opened");
    else if (code == 20 && payload >= 1)
        std::printf(": \"%.*s\"", int(strnlen(reinterpret_cast<const char*>(message + 4), size_t(payload))),
                    reinterpret_cast<const char*>(message + 4));
    else if ((code == 21 || code == 25) && payload >= 8) {
        uint32_t figures[2];
        memcpy(figures, message + 4, sizeof figures);
        std::printf(": %u of %u", figures[0], figures[1]);
    }
    std::printf("\n");
}

int Watch(CSharedMemoryQueue& rx, int seconds) {
    CString state, error;
    bool first = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until && !g_endRequested) {
        const CString nowState = rx.GetState(), nowError = rx.GetErrorText();
        if (first || nowState != state || nowError != error) {
            first = false;
            state = nowState;
            error = nowError;
            std::printf("state %s%s%s%s\n", state.GetString(), error.IsEmpty() ? "" : " (",
                        error.GetString(), error.IsEmpty() ? "" : ")");
        }
        while (rx.GetUsedCount() > 0) {
            BYTE message[kQueueMessageMax];
            PrintReply(message, rx.Pop(message, sizeof message));
        }
        std::fflush(stdout);
        Pause(kPollStep);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return kBadArguments;
    const std::string command = argv[1];
    const char* job = argv[2];
    if (command == "clean") {
        RemoveLeftNames(job);
        return 0;
    }
    EndOnSignals();
    CSharedMemoryQueue tx, rx;
    if (!OpenQueue(tx, "PanelTx_", job) || !OpenQueue(rx, "PanelRx_", job))
        return kNoQueue;

    if (command == "echo" && argc > 3)
        return Echo(tx, rx, atoi(argv[3]));
    if (command == "fill") {
        int stored = 0;
        for (;;) {
            CString text;
            text.Format("command %d", stored);
            if (tx.Push(static_cast<LPCTSTR>(text), text.GetLength() + 1) == 0)
                return stored;
            ++stored;
        }
    }
    if (command == "oversize") {
        BYTE message[300];
        for (size_t i = 0; i < sizeof message; ++i)
            message[i] = BYTE(i);
        return tx.Push(message, int(sizeof message));
    }
    if (command == "state" && argc > 3)
        return rx.GetState() == argv[3] ? 0 : kFailed;
    if (command == "hold" && argc > 3) {
        if (!tx.Lock(kQueueLockTimeout))
            return kFailed;
        const bool held = Pause(std::chrono::milliseconds(atoi(argv[3])));
        tx.Unlock();
        return held ? 0 : kFailed;
    }
    if (command == "exit") {
        const BYTE exitCommand[4] = {9, 0, 0, 0};
        return tx.Push(exitCommand, int(sizeof exitCommand)) == int(sizeof exitCommand) ? 0 : kFailed;
    }
    if (command == "watch" && argc > 3)
        return Watch(rx, atoi(argv[3]));
    if (command == "die") {
        if (!tx.Lock(kQueueLockTimeout))
            return kFailed;
        _exit(0);
    }
    return kBadArguments;
}
