// What the connection library's tests share: a window that records the messages the library posts to
// it, a polling wait, and a temporary folder.
#pragma once

#include "jobupload.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>


namespace jobuploadtest {

// Lets a test follow work that ends on another thread: the wait pumps window messages and polls a
// condition, the recording window keeps what the pump delivers, and the folder and byte helpers
// supply files to send and compare. Messages reach the recorder only while something pumps, so
// both the wait and the recorder's query do so before they look.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (winport::PumpUntilIdle(), !done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Stays zeroed for other messages.
    tagCMDPARA report; // WM_USB_STATUS_REPORT: the record lParam pointed at
};

class Recorder : public CWnd {
public:
    Recorder() { CreateEx(0, nullptr, "recorder", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~Recorder() override {
        // Messages still queued are delivered while the recorder and its list exist; the window
        // goes afterwards.
        winport::PumpUntilIdle();
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<Message> Of(UINT message) {
        // The result is a copy and nothing is removed, so counts grow over a whole test.
        winport::PumpUntilIdle();
        std::vector<Message> found;
        for (const Message& m : messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }
    std::vector<Message> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_TRANS_FINISH && message <= WM_NET_CNC_FILE_CHANGE) {
            Message m{message, wParam, lParam, {}};
            // The message carries only a pointer, so the record is copied now; a test reads it
            // later, when the sender's memory may be gone.
            if (message == WM_USB_STATUS_REPORT)
                std::memcpy(&m.report, reinterpret_cast<const void*>(lParam), sizeof m.report);
            messages.push_back(m);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Folder {
public:
    Folder() {
        // The six X are replaced in place by mkdtemp, so the string must be writable.
        std::string tmpl = qdtest::TempPath("jobupload-test-XXXXXX");
        // Without a folder of its own a test would write into the working directory (once the source tree).
        if (mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("no temporary folder below " + qdtest::TempPath(""));
        path = std::string(tmpl) + "/";
    }
    ~Folder() {
        // The error_code form reports failure without throwing, as a destructor requires.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // A copy would delete the same folder a second time.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Write(const std::string& name, const std::vector<BYTE>& bytes) const {
        const std::string full = path + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    std::string path;
};

inline std::vector<BYTE> Pattern(size_t size, BYTE seed = 0) {
    std::vector<BYTE> bytes(size);
    // The period 251 does not divide 4096: byte 4096 is seed + 80, not seed, so swapped or
    // repeated blocks show up.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(seed + i % 251);
    return bytes;
}

inline std::vector<BYTE> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

} // namespace jobuploadtest
