/*
 * Plays the device end of the USB transport in memory: Control carries out one request at a time
 * against the simulated state, and ReadReport hands out the reports that some of those requests
 * leave in a queue. A parameter query thus returns in two halves, an immediate answer from Control
 * and the value later as a report. The methods a test calls here to set or read state take the
 * same m_lock as these two, so a test may change the device while another thread waits for a
 * report. A file transfer needs its order: open, data, then close, which alone puts the file on
 * the disk.
 */
#include "usbdevsim.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace usbdevsim {

SimUsbController::SimUsbController() : m_paraBlock(USB_PARA_BYTES, 0) {
    m_identity.machineType = 1;
    m_identity.authorised = 1;
    // Six characters go in without a terminator; the zero-initialised identity supplies the zeros
    // after them.
    std::memcpy(m_identity.userName, "SIMUSB", 6);
    const BYTE id[8] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71};
    std::memcpy(m_identity.deviceId, id, sizeof id);
    m_identity.zAxisCount = 1;
}

// Gives a read request its reply: the byte count, or -1 with nothing copied when the buffer is
// missing or too short. A longer buffer is accepted and its tail left untouched.
int SimUsbController::Answer(const void* data, int length, void* in, int inSize) {
    if (in == nullptr || inSize < length)
        return -1;
    std::memcpy(in, data, static_cast<size_t>(length));
    return length;
}

// The caller must already hold m_lock: it is not recursive, so locking again here would deadlock
// Control and Report.
void SimUsbController::Queue(const tagCMDPARA& report) {
    m_reports.push_back(report);
    m_reportReady.notify_all();
}

// Holds m_lock for the whole request, so no reader sees it half done. Reads return the bytes
// copied, actions return 0, and a refused or unknown request, or any request after Unplug, returns
// -1.
int SimUsbController::Control(WORD request, const void* out, int outLength, void* in, int inSize) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_gone)
        return -1;
    const BYTE* bytes = static_cast<const BYTE*>(out);
    switch (request) {
    case USB_REQ_IDENTITY:
        return Answer(&m_identity, sizeof m_identity, in, inSize);
    case USB_REQ_SET_NAME:
        if (outLength != 12)
            return -1;
        std::memcpy(m_identity.userName, bytes, 12);
        return 0;
    case USB_REQ_READ_PARAS:
        return Answer(m_paraBlock.data(), USB_PARA_BYTES, in, inSize);
    case USB_REQ_WRITE_PARAS:
        if (outLength != USB_PARA_BYTES)
            return -1;
        // The exact length check above keeps the block at USB_PARA_BYTES, which the read request
        // copies without looking at its size.
        m_paraBlock.assign(bytes, bytes + USB_PARA_BYTES);
        return 0;
    case USB_REQ_COMMAND: {
        if (outLength != sizeof(tagCMDPARA))
            return -1;
        tagCMDPARA command;
        std::memcpy(&command, bytes, sizeof command);
        // Kept before it is interpreted, so commands with no effect here are recorded too.
        m_commands.push_back(command);
        // The answer starts as an echo, so a command that no branch below handles comes back
        // unchanged.
        tagCMDPARA answer = command;
        if (command.bCmd == 2) {
            // An unknown or silenced id still gets the echo but no report, so a caller waiting in
            // ReadReport runs into its timeout.
            const auto known = m_parameters.find(command.bSubCmd);
            if (known != m_parameters.end() &&
                std::find(m_silent.begin(), m_silent.end(), command.bSubCmd) == m_silent.end())
                Queue({2, command.bSubCmd, 0, 0, known->second, 0, 0});
        } else if (command.bCmd == 1) {
            // A write is confirmed by a report even for a silenced id; silence affects queries
            // only.
            m_parameters[command.bSubCmd] = command.lX;
            if (command.bSubCmd == 31)
                answer.bAxis = m_identity.zAxisCount; // the device's number of Z axes
            Queue({1, command.bSubCmd, 0, 0, command.lX, 0, 0});
        } else if (command.bCmd == 3 && (command.bSubCmd == 4 || command.bSubCmd == 5)) {
            const int32_t to[3] = {command.lX, command.lY, command.lZ};
            // Subcommand 4 moves to the given place, 5 moves by the given distance: from 100, a
            // value of 50 ends at 50 with 4 and at 150 with 5.
            for (int axis = 0; axis < 3; ++axis)
                m_position.machine[axis] = command.bSubCmd == 4 ? to[axis] : m_position.machine[axis] + to[axis];
        } else if (command.bCmd == 7 && (command.bSubCmd == 8 || command.bSubCmd == 9)) {
            answer.bAxis = 1; // the variants are the device's own: it keeps the origin itself
        }
        return Answer(&answer, sizeof answer, in, inSize);
    }
    case USB_REQ_POSITION:
        return Answer(&m_position, sizeof m_position, in, inSize);
    case USB_REQ_FILE_COUNT: {
        const DWORD count = static_cast<DWORD>(m_files.size());
        return Answer(&count, sizeof count, in, inSize);
    }
    case USB_REQ_FILE_ENTRY: {
        DWORD position = 0;
        if (outLength != sizeof position)
            return -1;
        std::memcpy(&position, bytes, sizeof position);
        // Counts places in the list from 0, unlike delete and start, which go by the file's index.
        // With indexes 1, 2, 3 and 2 deleted, position 1 gives the file with index 3.
        if (position >= m_files.size())
            return -1;
        const SimUsbFile& file = m_files[position];
        USB_FILE_RECORD record{};
        record.index = file.index;
        record.length = static_cast<uint32_t>(file.data.size());
        record.dateTime = file.dateTime;
        // Copies at most one byte less than the field, so the zeroed record always ends the name;
        // a longer name is cut.
        std::strncpy(record.name, file.name.c_str(), sizeof record.name - 1);
        return Answer(&record, sizeof record, in, inSize);
    }
    case USB_REQ_FILE_DELETE: {
        USB_FILE_RECORD record{};
        if (outLength != sizeof record)
            return -1;
        std::memcpy(&record, bytes, sizeof record);
        // Only the index of the record sent is compared; its name and length play no part.
        const auto it = std::find_if(m_files.begin(), m_files.end(),
                                     [&](const SimUsbFile& file) { return file.index == record.index; });
        if (it == m_files.end())
            return -1;
        m_files.erase(it);
        Queue({6, 1, 0, 0, 0, 0, 0});
        return 0;
    }
    case USB_REQ_FORMAT:
        m_files.clear();
        Queue({6, 1, 0, 0, 0, 0, 0});
        return 0;
    case USB_REQ_FILE_OPEN:
        // One transfer at a time: a second open is refused until a close ends the first, and
        // leaves the first untouched.
        if (outLength != sizeof m_open || m_receiving)
            return -1;
        std::memcpy(&m_open, bytes, sizeof m_open);
        // The name arrives as raw bytes, so it is terminated here before close reads it as a
        // string.
        m_open.name[sizeof m_open.name - 1] = '\0';
        m_incoming.clear();
        m_receiving = true;
        return 0;
    case USB_REQ_FILE_DATA:
        // A chunk may not run past the length announced at open: with 10 announced and 8 received,
        // 3 more are refused. The refusal stores nothing and leaves the transfer open.
        if (!m_receiving || outLength < 0 || outLength > USB_FILE_CHUNK ||
            m_incoming.size() + static_cast<size_t>(outLength) > m_open.length)
            return -1;
        m_incoming.insert(m_incoming.end(), bytes, bytes + outLength);
        return 0;
    case USB_REQ_FILE_CLOSE: {
        DWORD keep = 0;
        if (!m_receiving || outLength != sizeof keep)
            return -1;
        std::memcpy(&keep, bytes, sizeof keep);
        // Cleared before the outcome is judged, so a discarded or incomplete transfer also makes
        // room for the next open.
        m_receiving = false;
        // Discarding succeeds with 0; keeping fails with -1 unless exactly the announced length
        // arrived. Neither touches a stored file of the same name.
        if (!keep || m_incoming.size() != m_open.length)
            return keep ? -1 : 0;
        const std::string name = m_open.name;
        // A kept file replaces any of the same name and takes a fresh index: a file stored as 1
        // and sent again becomes 2 if nothing was added between.
        m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                     [&](const SimUsbFile& file) { return file.name == name; }),
                      m_files.end());
        m_files.push_back({name, m_incoming, m_clock, m_nextIndex++});
        Queue({6, 1, 0, 0, 0, 0, 0});
        if (m_open.start) {
            m_position.workState = 1;
            m_startedIndex = static_cast<int>(m_files.back().index);
        }
        return 0;
    }
    case USB_REQ_START: {
        DWORD request[2] = {};
        if (outLength != sizeof request)
            return -1;
        std::memcpy(request, bytes, sizeof request);
        const bool exists = std::any_of(m_files.begin(), m_files.end(),
                                        [&](const SimUsbFile& file) { return file.index == request[0]; });
        // Refused only while the state is 1, so a start is accepted from the paused state 2.
        if (!exists || m_position.workState == 1)
            return -1;
        m_position.workState = 1;
        m_startedIndex = static_cast<int>(request[0]);
        m_startedMode = static_cast<int>(request[1]);
        return 0;
    }
    case USB_REQ_PAUSE: {
        DWORD index = 0;
        // The index is optional, and it is noted even when the pause is then refused because
        // nothing is running.
        if (outLength == sizeof index) {
            std::memcpy(&index, bytes, sizeof index);
            m_pausedIndex = index;
        }
        if (m_position.workState != 1)
            return -1;
        m_position.workState = 2;
        return 0;
    }
    case USB_REQ_ORIGINS:
        return Answer(m_origins, sizeof m_origins, in, inSize);
    default:
        return -1;
    }
}

// Returns 1 with the oldest report, 0 when the time ran out, -1 once unplugged, even if reports
// are still queued.
int SimUsbController::ReadReport(tagCMDPARA& report, DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait releases m_lock, which lets Control queue a report meanwhile. The condition is
    // tested first, so a report already queued returns at once and a timeout of 0 merely polls.
    m_reportReady.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_gone || !m_reports.empty(); });
    if (m_gone)
        return -1;
    if (m_reports.empty())
        return 0;
    report = m_reports.front();
    m_reports.pop_front();
    return 1;
}

void SimUsbController::SetIdentity(const USB_IDENTITY_RECORD& identity) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_identity = identity;
}

USB_IDENTITY_RECORD SimUsbController::Identity() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_identity;
}

void SimUsbController::SetParaBlock(const std::vector<BYTE>& block) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_paraBlock = block;
    // A short block is filled up with zeros and a long one cut, keeping the size the read request
    // relies on.
    m_paraBlock.resize(USB_PARA_BYTES);
}

std::vector<BYTE> SimUsbController::ParaBlock() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_paraBlock;
}

void SimUsbController::SetParameter(int id, int value) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_parameters[id] = value;
}

void SimUsbController::SilenceParameter(int id) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_silent.push_back(id);
}

void SimUsbController::SetPosition(const int32_t machine[3], const int32_t origin[3]) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(m_position.machine, machine, sizeof m_position.machine);
    std::memcpy(m_position.origin, origin, sizeof m_position.origin);
}

// A slot outside 0 to USB_ORIGIN_COUNT - 1 is ignored.
void SimUsbController::SetStoredOrigin(int slot, const int32_t xyz[3]) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (slot >= 0 && slot < USB_ORIGIN_COUNT)
        std::memcpy(m_origins[slot], xyz, sizeof m_origins[slot]);
}

// Unlike a finished transfer, this queues no report and keeps files of the same name, each under
// its own index.
void SimUsbController::AddFile(const std::string& name, const std::vector<BYTE>& data, DWORD dateTime) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files.push_back({name, data, dateTime, m_nextIndex++});
}

void SimUsbController::SetWorkState(int state) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_position.workState = state;
}

void SimUsbController::Report(const tagCMDPARA& report) {
    std::lock_guard<std::mutex> lock(m_lock);
    Queue(report);
}

void SimUsbController::Unplug() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_gone = true;
    // Wakes a ReadReport that is still waiting, so it returns -1 now and not at its timeout.
    m_reportReady.notify_all();
}

std::vector<tagCMDPARA> SimUsbController::Commands() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commands;
}

std::vector<SimUsbFile> SimUsbController::Files() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files;
}

int SimUsbController::WorkState() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_position.workState;
}

} // namespace usbdevsim
