// Simulated network controllers for the connection library's tests, behind names of the tests' own: the
// simulator speaks through the station's link code, whose connector class shares its name with the
// library's public network session, so the two never meet in one source file.
#pragma once

#include "netdevicepara.h"
#include "winport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace netsim {

struct Identity {
    DWORD xid = 0;
    std::string name;
    DWORD ip = 0x7F000001; // host order
};

struct File {
    std::string name;
    DWORD size = 0;
    DWORD dateTime = 0;
};

enum class Packet { Pause, Cancel, Start, Bulk, List, Delete }; // Bulk: list and delete requests

inline constexpr DWORD kLoopback = 0x7F000001;

// Controllers behind one socket on loopback, with a file store behind the first one's session.
class Controllers {
public:
    Controllers(const Identity& first, const std::string& storeRoot);
    ~Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    bool Ok() const;
    WORD Port() const;
    void Add(const Identity& identity);
    void SetSettings(size_t index, const tagNETDEVICESETTINGS& settings);
    void SetSilent(size_t index, bool silent);
    void HoldSession(bool hold);
    // While held, the first controller's session takes no data packets (file blocks among them).
    void HoldData(bool hold);
    void SetFiles(const std::vector<File>& files);
    // While false, list and delete requests are counted and not answered (they wait for their resends).
    void AnswerLists(bool answer);
    // List blocks of these numbers (0 = first) are left out of the answers from now on.
    void SkipListBlocks(const std::set<int>& blocks);
    // List blocks of these numbers are left out of the next `answers` file-list answers only.
    void LoseListBlocks(const std::set<int>& blocks, int answers);
    // While false, delete requests are counted and not answered (list requests still are).
    void AnswerDeletes(bool answer);
    // While false, start texts are counted and not answered.
    void AnswerStarts(bool answer);
    // While false, pauses and cancels are counted and not answered.
    void AnswerStops(bool answer);
    // The first controller says in its identity that it runs a job (or no longer does); the station
    // hears it at its next probe.
    void SetWorking(bool working);
    // The file list and the deletes of drive S become those of the store: the jobs the station sent.
    void ListTheStore();
    int Received(Packet packet) const;
    // Forgets the counts and the requests received so far.
    void ClearCounts();
    std::vector<BYTE> LastSettingsRecord() const;
    std::string LastCommandString() const;
    // Every start text received, oldest first (resends too).
    std::vector<std::string> CommandStrings() const;
    // The text of every delete request received ("<drive>,<name>"), oldest first (resends too).
    std::vector<std::string> DeleteTexts() const;
    // The next data block the first controller's session received (empty when none came in 5 s).
    std::vector<BYTE> ReceivedBlock();
    // Sends records to the station as one data block of the first controller's session.
    bool SendRecords(const std::vector<BYTE>& records);
    // The native path of the controller's flash image.
    std::string FlashImage() const;
    // The native path of a file stored on drive S.
    std::string Stored(const std::string& name) const;

private:
    void OwnPort(size_t index);
    struct Sim;
    std::unique_ptr<Sim> m_sim;
};

} // namespace netsim
