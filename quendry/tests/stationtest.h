// What the page and link tests against the simulated controller share: a wait that polls without pumping
// messages, the program folder in a temporary directory, and a connector connected to the controller.
#pragma once

#include "netcncdriver/netcnconnector.h"
#include "simcontroller.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace stationtest {

// Polls done until it holds or patience runs out; datagrams travel in real time, so each poll waits briefly.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::seconds patience = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Makes a temporary folder from tmpl (ending in XXXXXX) the program folder, with the user input reset and
// the first language; folder receives its path.
inline void EnterProgramFolder(std::string tmpl, std::filesystem::path& folder) {
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder = tmpl;
    winport::SetProgramFolder((folder.string() + "/").c_str());
    winport::user::Reset();
    g_Language = 1;
}

// Undoes EnterProgramFolder and removes the folder.
inline void LeaveProgramFolder(const std::filesystem::path& folder) {
    winport::user::Reset();
    winport::SetProgramFolder(nullptr);
    std::filesystem::remove_all(folder);
}

// Connects the connector to the controller and waits until it reports the connection.
inline void Connect(CNetCNConnector& connector, netcncsim::SimController& sim,
                    std::chrono::seconds patience = std::chrono::seconds(10)) {
    const CNC_PROFILE target = sim.Target();
    ASSERT_EQ(connector.Connect(&target), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceState() == FC_STATE_CONNECTED; }, patience));
}

} // namespace stationtest
