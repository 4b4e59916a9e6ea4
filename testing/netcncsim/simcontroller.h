// A network controller on loopback UDP that answers every command packet the station sends: probes,
// settings texts, settings requests and records, job commands, key codes, command texts and bulk
// requests (file list, delete, firmware read-back), and runs a session (INIT, data, BYE) through the
// session code in responder mode. Several controllers may share its socket, as on one broadcast segment:
// each answers probes and settings requests with its own identity; the first one holds the session.
//
// Every command received is counted by type (answered or not), so a test counts the station's resends;
// a muted type is counted and not answered. Tests also make it send what a controller may send on its
// own (texts, status records, profile changes, error texts) and hostile forms of each.
#pragma once

#include "netcncdriver/netcnconnector.h"
#include "simcodec.h"
#include "simfilestore.h"
#include "simpipe.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace netcncsim {

struct SimFile {
    std::string name;
    DWORD size = 0;
    DWORD dateTime = 0; // MS-DOS date and time
};

// One answer the simulator sends: the station's address is the sender of the last packet received.
struct SimDatagram {
    WORD seq = 0;
    WORD type = 0;
    std::vector<BYTE> payload;
    bool badCrc = false;
};

class SimController {
public:
    explicit SimController(const ControllerIdentity& identity = ControllerIdentity());
    ~SimController();
    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    bool Ok() const { return m_socket != INVALID_SOCKET; }
    WORD Port() const { return m_port; }
    // A connect target for the station: 127.0.0.1, this socket's port, the first identity's XID.
    CNC_PROFILE Target() const;

    // More controllers behind the same socket; index 0 is the constructor's.
    void AddController(const ControllerIdentity& identity);
    // A silent controller answers nothing (it has left the network).
    void SetSilent(size_t index, bool silent);
    ControllerIdentity Identity(size_t index = 0) const;
    void SetIdentity(size_t index, const ControllerIdentity& identity);
    void SetSettings(size_t index, const tagNETDEVICESETTINGS& settings);

    void Mute(WORD type, bool muted = true);
    // While held, the session's packets from the station are dropped (commands are still answered): a
    // file transfer stalls where it is until the hold ends and the station resends.
    void HoldSession(bool hold) { m_holdSession = hold; }
    // Holds the session from the first file data packet that arrives after this call (that packet is
    // dropped too): a transfer stalls once its data flows, however quickly the test reacts.
    void HoldSessionAtFileData() { m_holdAtFileData = true; }
    bool SessionHeld() const { return m_holdSession; }
    // While held, only the station's data packets (blocks and file transfer packets) are dropped; the
    // session's control packets still pass, so the link stays open until the station gives up on the data.
    void HoldData(bool hold) { m_holdData = hold; }
    int Received(WORD type) const;
    void ClearCounts();

    // The controller's drive, the firmware image it returns, and what it was told.
    void SetFiles(const std::vector<SimFile>& files);
    std::vector<SimFile> Files() const;
    // With a store, the file list and the deletes of drives S and U are those of the store's folders (the
    // files the station sent), instead of the list SetFiles gave. Null goes back to that list.
    void UseStore(const FileStore* store);
    void SetFirmware(const std::vector<BYTE>& image);
    // Bulk blocks of these numbers (0 = first) are left out of the next transfers.
    void SkipBlocks(const std::set<int>& blocks);
    // Blocks of these numbers are left out of the next `answers` file-list answers only (a network that
    // loses them for a while); other answers keep every block.
    void SkipListBlocks(const std::set<int>& blocks, int answers);
    // While muted, bulk requests of the kind (BLOCK_TYPE_*) are counted and not answered.
    void MuteBulk(WORD kind, bool muted = true);
    // Bulk requests of the kind received, answered or not.
    int ReceivedBulk(WORD kind) const;
    // Bulk blocks of these numbers (0 = first) of the next answers are kept back instead of sent with the
    // others, until ReleaseHeldBlocks sends them (late, or after the blocks that follow them).
    void HoldBlocks(const std::set<int>& blocks);
    size_t HeldBlocks() const;
    void ReleaseHeldBlocks();
    // The identifier of the last bulk request answered.
    DWORD LastBulkRequestId() const;
    // The answer to the last bulk request: every block datagram it was made of (skipped and held ones too).
    std::vector<SimDatagram> LastBulkAnswer() const;
    std::vector<BYTE> LastSettingsRecord() const; // 282-byte payload of the last command 52
    std::string LastCommandString() const;        // payload of the last command 70
    std::vector<std::string> CommandStrings() const; // payloads of every command 70, oldest first
    std::string LastNotice() const;               // text of the last command 77
    std::string LastBulkText() const;             // request text of the last command 80
    // Every bulk request received (its kind and text), oldest first, resends too; ClearCounts empties it.
    std::vector<std::pair<WORD, std::string>> BulkRequests() const;
    std::vector<WORD> KeySequences() const;       // sequence fields of the key codes received
    std::vector<WORD> BlockAcks() const;          // sequence fields of the block acknowledgements
    WORD StationPort() const { return m_stationPort.load(); }

    // Sends to the station's address and port (the last sender), or to `port` on loopback when given.
    void Send(const SimDatagram& datagram, WORD port = 0);
    void SendText(WORD type, const std::string& text, WORD port = 0);
    // A settings reply (55) of controller `index`.
    std::vector<BYTE> SettingsReply(size_t index) const;
    // A status record (76) for the controller's XID with `value` at byte 36.
    void SendStatus(DWORD xid, DWORD value);

    FC_SESSION* Session() { return m_session; }

private:
    struct Controller {
        ControllerIdentity identity;
        tagNETDEVICESETTINGS settings{};
        bool silent = false;
    };
    void Run();
    // Takes the received datagram in place (it is unwhitened there).
    void Handle(BYTE* datagram, size_t length, DWORD address, WORD port);
    bool HandleCommand(WORD type, WORD seq, const BYTE* payload, WORD len, DWORD address, WORD port);
    void AnswerBulk(const BYTE* payload, WORD len, WORD port);
    void SendTo(WORD seq, WORD type, const void* payload, size_t length, WORD port, bool badCrc = false);
    static void Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port);

    SOCKET m_socket = INVALID_SOCKET;
    WORD m_port = 0;
    FC_SESSION* m_session = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<WORD> m_stationPort{0};
    std::atomic<bool> m_holdSession{false};
    std::atomic<bool> m_holdData{false};
    std::atomic<bool> m_holdAtFileData{false};
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::vector<Controller> m_controllers;
    std::set<WORD> m_muted;
    std::map<WORD, int> m_received;
    std::vector<SimFile> m_files;
    const FileStore* m_store = nullptr;
    std::vector<BYTE> m_firmware;
    std::set<int> m_skipBlocks;
    std::set<int> m_skipListBlocks;
    int m_skipListAnswers = 0;
    std::set<WORD> m_mutedBulk;
    std::map<WORD, int> m_receivedBulk;
    std::set<int> m_holdBlocks;
    std::vector<std::pair<SimDatagram, WORD>> m_heldBlocks; // with the port they go to
    DWORD m_lastBulkId = 0;
    std::vector<SimDatagram> m_lastBulkAnswer;
    std::vector<BYTE> m_lastSettings;
    std::string m_lastCommandString;
    std::vector<std::string> m_commandStrings;
    std::string m_lastNotice;
    std::string m_lastBulkText;
    std::vector<std::pair<WORD, std::string>> m_bulkRequests;
    std::vector<WORD> m_keySequences;
    std::vector<WORD> m_blockAcks;
    WORD m_nextBlockSeq = 100;
};

// Whether a delete request's name takes in the file name as a controller reads it: a name holding "*" or
// "?" is a pattern ("*" any run of characters, "?" any one, either case; "*.*" every file), and no name
// or blanks alone stand for "*.*"; any other name takes in only itself.
bool DeleteNameTakes(const std::string& pattern, const std::string& name);

// The file-list text of a drive as a controller sends it: items "|[F]size:time:name" and the totals
// "|[L]count:size:free", cut into pieces of at most `pieceBytes` at item boundaries.
std::vector<std::string> FileListPieces(const std::vector<SimFile>& files, DWORD freeKb, size_t pieceBytes);

} // namespace netcncsim
