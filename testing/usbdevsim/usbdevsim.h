// A controller on USB as the connection library's transport reaches it: its identity, the 120-word
// parameter block, parameters by id (answered on the report pipe), the position with its origin and
// stored origins, a disk of dated files, the work state, and the reports a controller sends on its own.
// Every command record received is kept, byte for byte, so a test reads what the library sent.
#pragma once

#include "usbtransport.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace usbdevsim {

struct SimUsbFile {
    std::string name;
    std::vector<BYTE> data;
    DWORD dateTime = 0; // packed
    DWORD index = 0;    // the device's own number
};

class SimUsbController : public CUsbEndpoint {
public:
    SimUsbController();

    int Control(WORD request, const void* out, int outLength, void* in, int inSize) override;
    int ReadReport(tagCMDPARA& report, DWORD timeoutMs) override;

    // ---- what a test sets
    void SetIdentity(const USB_IDENTITY_RECORD& identity);
    USB_IDENTITY_RECORD Identity() const;
    void SetParaBlock(const std::vector<BYTE>& block); // 240 bytes
    std::vector<BYTE> ParaBlock() const;
    void SetParameter(int id, int value);
    // Queries of a silent parameter are taken and never answered.
    void SilenceParameter(int id);
    void SetPosition(const int32_t machine[3], const int32_t origin[3]);
    void SetStoredOrigin(int slot, const int32_t xyz[3]);
    void AddFile(const std::string& name, const std::vector<BYTE>& data, DWORD dateTime);
    // The date a file stored by a transfer gets.
    void SetClock(DWORD dateTime) { m_clock = dateTime; }
    void SetWorkState(int state);
    // A report as the device sends one on its own.
    void Report(const tagCMDPARA& report);
    // The device is unplugged: every call fails from now on.
    void Unplug();

    // ---- what a test reads
    std::vector<tagCMDPARA> Commands() const;
    std::vector<SimUsbFile> Files() const;
    int WorkState() const;
    int StartedIndex() const { return m_startedIndex; }
    int StartedMode() const { return m_startedMode; }
    // The file index the last pause named (0xFFFF: none); -1 before any pause.
    long long PausedIndex() const { return m_pausedIndex; }

private:
    void Queue(const tagCMDPARA& report);
    int Answer(const void* data, int length, void* in, int inSize);

    mutable std::mutex m_lock;
    std::condition_variable m_reportReady;
    std::deque<tagCMDPARA> m_reports;
    USB_IDENTITY_RECORD m_identity{};
    std::vector<BYTE> m_paraBlock;
    std::map<int, int> m_parameters;
    std::vector<int> m_silent;
    USB_POSITION_RECORD m_position{};
    int32_t m_origins[USB_ORIGIN_COUNT][3] = {};
    std::vector<SimUsbFile> m_files;
    DWORD m_nextIndex = 1;
    DWORD m_clock = 0;
    std::vector<tagCMDPARA> m_commands;
    bool m_gone = false;
    int m_startedIndex = -1;
    int m_startedMode = -1;
    long long m_pausedIndex = -1;
    // The transfer under way.
    bool m_receiving = false;
    USB_FILE_OPEN_RECORD m_open{};
    std::vector<BYTE> m_incoming;
};

} // namespace usbdevsim
