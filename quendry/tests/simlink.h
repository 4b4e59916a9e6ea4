// A connector linked to a simulated controller on loopback with a file store behind its session, and a
// program folder for the local files: what the page and transfer tests share. The tick clock is fake, so
// time-outs and resends are stepped; datagrams travel in real time, so each wait polls briefly.
#pragma once

#include "netcncdriver/netcnconnector.h"
#include "qdtesttmp.h"
#include "simcontroller.h"
#include "simfilestore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace simlink {

inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::seconds patience = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (winport::PumpUntilIdle(), !done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::vector<BYTE> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The next data block the controller's session received from the station (empty when none came).
inline std::vector<BYTE> ReceivedBlock(netcncsim::SimController& sim) {
    BYTE data[kCncSendDataMax] = {};
    DWORD type = 0, parameter = 0, address = 0;
    WORD port = 0;
    int n = 0;
    WaitFor([&] {
        n = FCQ_UL_Receive(sim.Session(), data, sizeof data, &type, &parameter, &address, &port);
        return n > 0;
    });
    return n > 0 ? std::vector<BYTE>(data, data + n) : std::vector<BYTE>();
}

// A temporary folder; its path ends with "/".
class Folder {
public:
    Folder() {
        std::string tmpl = qdtest::TempPath("quendry-simlink-XXXXXX");
        // Without a folder of its own a test would write into the working directory (once the source tree).
        if (mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("no temporary folder below " + qdtest::TempPath(""));
        path = std::string(tmpl) + "/";
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Writes a file of `size` bytes of a pattern below the folder; returns its full path.
    std::string Write(const std::string& name, size_t size) const {
        std::vector<char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 251);
        const std::string full = path + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        return full;
    }

    std::string path;
};

// The controller, its store and a connector connected to it.
class Link {
public:
    explicit Link(CNetCNConnector& connector) : store(folder.path + "store/"), m_connector(connector) {
        store.Attach(sim.Session());
        m_connector.SetControllerPort(sim.Port());
        m_connector.SetBroadcastAddress(netcncsim::kLoopback);
    }
    ~Link() {
        sim.HoldSession(false);
        sim.UseStore(nullptr);
        m_connector.Stop();
        m_connector.SetControllerPort(7878);
        m_connector.SetBroadcastAddress(kCncBroadcastAddress);
        store.Detach(sim.Session());
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // notify: the window that gets the connector's notifications (Connect forgets an earlier one).
    bool Connect(CWnd* notify = nullptr) {
        if (notify != nullptr)
            m_connector.SetNotifyWindow(notify, UM_CNC_NOTIFY);
        const CNC_PROFILE target = sim.Target();
        if (m_connector.Connect(&target) != 1)
            return false;
        return WaitFor([&] { return m_connector.GetDeviceState() == FC_STATE_CONNECTED; });
    }
    // Moves the fake clock on in small steps until done, so held packets are resent, giving the wire time
    // to answer after each step: the session must not reach its connection time-out (15 s without a reply)
    // just because the machine is slow to deliver the answers.
    bool ResendUntil(winport::FakeClock& clock, const std::function<bool()>& done) {
        constexpr DWORD kStepMs = 300;
        constexpr auto kStepPatience = std::chrono::milliseconds(100);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            clock.Advance(kStepMs);
            const auto stepEnd = std::chrono::steady_clock::now() + kStepPatience;
            while (std::chrono::steady_clock::now() < stepEnd) {
                winport::PumpUntilIdle();
                if (done())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
    }

    Folder folder;
    // The store outlives the controller: the controller's thread may be inside one of the store's steps
    // until the controller is destroyed (and its thread joined), which members in this order make first.
    netcncsim::FileStore store;
    netcncsim::SimController sim;

private:
    CNetCNConnector& m_connector;
};

} // namespace simlink
