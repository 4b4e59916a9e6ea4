/*
 * Plays one or more controllers on a single loopback UDP socket, served by one network thread. Run
 * reads a datagram, Handle unwhitens it in place, and HandleCommand answers the command types
 * itself; the rest goes to the responder session, whose packets leave through Transmit. Callers on
 * other threads set the behaviour and read the recorded traffic under m_lock, which the network
 * thread holds while it handles a command. A method that takes m_lock therefore must not be called
 * from there unless the lock is released first. Socket and session exist before the thread starts
 * and outlive it.
 */
#include "simcontroller.h"

#include "netcncdriver/fcwhitentable.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace netcncsim {

namespace {

constexpr long kWaitMicroseconds = 2000; // longest wait for a datagram between two session steps
constexpr size_t kListPieceBytes = 900;
constexpr size_t kFirmwarePieceBytes = 1000;
constexpr DWORD kFreeKb = 123456;
// Sent by SettingsReply between the head and the settings record; the number of entries must agree
// with the count of 4 in that head.
constexpr WORD kSettingsSizes[4] = {148, 32, 32, 60};

// The files of a drive's folder of the store, by name.
std::vector<SimFile> StoredFiles(const FileStore& store, char drive) {
    std::vector<SimFile> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(store.Root() + drive, error)) {
        std::error_code kind;
        // A file still arriving (".part") is not one of the drive's files yet.
        if (!entry.is_regular_file(kind) || entry.path().extension() == ".part")
            continue;
        const auto size = entry.file_size(kind);
        // Listed in the station's code page, as the station named it (the folder holds it in UTF-8).
        files.push_back({winport::Utf8ToAcpString(entry.path().filename().string()),
                         static_cast<DWORD>(kind ? 0 : size), 0});
    }
    // Directory order is unspecified; sorting keeps the list, and so its division into blocks, the
    // same from one request to the next.
    std::sort(files.begin(), files.end(), [](const SimFile& a, const SimFile& b) { return a.name < b.name; });
    return files;
}

} // namespace

// A blank pattern or "*.*" takes in every name, even one without a dot. A pattern without
// wildcards must equal the name exactly, case included, while one with wildcards ignores case:
// "a.dat" does not take "A.DAT", but "a*" does.
bool DeleteNameTakes(const std::string& pattern, const std::string& name) {
    if (pattern.find_first_not_of(' ') == std::string::npos || pattern == "*.*")
        return true;
    if (pattern.find_first_of("*?") == std::string::npos)
        return pattern == name;
    // Wildcards: the last "*" seen may take in one more character whenever the rest does not match.
    const auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    };
    // For "*.dat" and "a.b.dat", the star first takes in nothing. The mismatch at "a" moves from
    // to 1; ".": matches there, but "d" fails against "b", so from goes on to 2 and then 3, where
    // ".dat" matches to the end.
    size_t p = 0, n = 0, star = std::string::npos, from = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Notes where the star stands and which character follows its empty match, so that a
            // later mismatch can return here.
            star = p++;
            from = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++from;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a*" also takes the name "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Items are not split between pieces, so one longer than pieceBytes gets a piece to itself and
// exceeds the limit. The totals item comes last and is present even without files, so there is at
// least one piece.
std::vector<std::string> FileListPieces(const std::vector<SimFile>& files, DWORD freeKb, size_t pieceBytes) {
    std::vector<std::string> items;
    DWORD total = 0;
    for (const SimFile& file : files) {
        char item[300];
        // An item longer than 299 characters is cut here, which shortens the name at its end.
        std::snprintf(item, sizeof item, "|[F]%u:%u:%s", file.size, file.dateTime, file.name.c_str());
        items.emplace_back(item);
        total += file.size;
    }
    char totals[64];
    std::snprintf(totals, sizeof totals, "|[L]%u:%u:%u", static_cast<unsigned>(files.size()), total, freeKb);
    items.emplace_back(totals);
    std::vector<std::string> pieces(1);
    for (const std::string& item : items) {
        // With a limit of 900, a piece of 880 bytes and an item of 30 would make 910, so the item
        // opens a new piece. The test for an empty piece keeps an oversized first item from
        // leaving a blank piece before it.
        if (!pieces.back().empty() && pieces.back().size() + item.size() > pieceBytes)
            pieces.emplace_back();
        pieces.back() += item;
    }
    return pieces;
}

// A failure of the socket calls returns early, with m_socket invalid and neither session nor
// thread started.
SimController::SimController(const ControllerIdentity& identity) {
    m_controllers.push_back({identity, {}, false});
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == INVALID_SOCKET)
        return;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    // The port in local is 0, so bind picks a free one and getsockname reads back which it was.
    // Several simulators can thus run side by side.
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return;
    }
    m_port = ntohs(local.sin_port);
    // The network thread waits in its read, at most this long, so that one call both waits and reads;
    // sends never wait (MSG_DONTWAIT), as a controller drops what it cannot send.
    const timeval wait = {0, kWaitMicroseconds};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    m_session = FCQ_Create(0);
    FCQ_SetResponderMode(m_session, 1);
    // The session keeps this object's address as its context, so the object must stay where it is.
    // The hook is set before the thread starts, because the first poll may already send.
    FCQ_SetTransmit(m_session, &SimController::Transmit, this);
    m_thread = std::thread([this] { Run(); });
}

SimController::~SimController() {
    // The thread sees the flag at the latest after its current read times out and the round ends.
    // It must be joined before the session is destroyed, since Run polls the session, and before
    // the socket is closed, since it reads from it.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    FCQ_Destroy(m_session);
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
}

// Describes controller 0, the one the session speaks for. The port needs no lock, as it is set in
// the constructor before the thread starts.
CNC_PROFILE SimController::Target() const {
    CNC_PROFILE target{};
    target.ip = kLoopback;
    target.port = m_port;
    std::lock_guard<std::mutex> lock(m_lock);
    target.xid = m_controllers[0].identity.xid;
    std::snprintf(target.name, sizeof target.name, "%s", m_controllers[0].identity.name.c_str());
    return target;
}

// An added controller shares the socket and port of the first. It answers probes, configuration
// texts and settings requests with its own data, but has no session of its own.
void SimController::AddController(const ControllerIdentity& identity) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_controllers.push_back({identity, {}, false});
}

void SimController::SetSilent(size_t index, bool silent) {
    std::lock_guard<std::mutex> lock(m_lock);
    // at throws std::out_of_range for an index that has no controller; the other methods that take
    // an index do the same.
    m_controllers.at(index).silent = silent;
}

// Returns a copy made under m_lock. Transmit calls this for identity answers, so the session must
// not be made to send while the lock is held.
ControllerIdentity SimController::Identity(size_t index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_controllers.at(index).identity;
}

void SimController::SetIdentity(size_t index, const ControllerIdentity& identity) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_controllers.at(index).identity = identity;
}

void SimController::SetSettings(size_t index, const tagNETDEVICESETTINGS& settings) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_controllers.at(index).settings = settings;
}

// Muting holds back the answer, not the count in Received. A muted configuration text is not
// applied and a muted bulk request is not carried out. Types that HandleCommand leaves to the
// session are not affected.
void SimController::Mute(WORD type, bool muted) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (muted)
        m_muted.insert(type);
    else
        m_muted.erase(type);
}

// Counts intact packets of the type, including those passed on to the session. find is used
// because operator[] would insert an entry.
int SimController::Received(WORD type) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_received.find(type);
    return found == m_received.end() ? 0 : found->second;
}

// Clears the counts and the recorded sequences; the last texts, the command strings and the last
// bulk answer stay.
void SimController::ClearCounts() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.clear();
    m_receivedBulk.clear();
    m_bulkRequests.clear();
    m_keySequences.clear();
    m_blockAcks.clear();
}

// This list serves requests when no store is set, or when the drive is neither S nor U.
void SimController::SetFiles(const std::vector<SimFile>& files) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files = files;
}

std::vector<SimFile> SimController::Files() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files;
}

// The store is borrowed, not owned: it must outlive its use here. A null pointer goes back to the
// list given to SetFiles.
void SimController::UseStore(const FileStore* store) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_store = store;
}

void SimController::SetFirmware(const std::vector<BYTE>& image) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_firmware = image;
}

// Blocks are counted from 0 within each answer, and the set applies to every bulk answer until it
// is replaced.
void SimController::SkipBlocks(const std::set<int>& blocks) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_skipBlocks = blocks;
}

// Loses the given blocks in the next answers to file list requests, as many as answers says; after
// that a repeated request gets its list whole, unless SkipBlocks also applies.
void SimController::SkipListBlocks(const std::set<int>& blocks, int answers) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_skipListBlocks = blocks;
    m_skipListAnswers = answers;
}

// A muted kind is still counted and recorded but gets neither an acknowledgement nor blocks, while
// other kinds are answered as before.
void SimController::MuteBulk(WORD kind, bool muted) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (muted)
        m_mutedBulk.insert(kind);
    else
        m_mutedBulk.erase(kind);
}

int SimController::ReceivedBulk(WORD kind) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_receivedBulk.find(kind);
    return found == m_receivedBulk.end() ? 0 : found->second;
}

// Held blocks are kept back rather than lost. A new set does not release those already held;
// ReleaseHeldBlocks does.
void SimController::HoldBlocks(const std::set<int>& blocks) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdBlocks = blocks;
}

size_t SimController::HeldBlocks() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heldBlocks.size();
}

void SimController::ReleaseHeldBlocks() {
    std::vector<std::pair<SimDatagram, WORD>> held;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The swap empties the list in one step under the lock, so a block is sent once even if
        // two threads release at the same time. Each goes to the port that asked for it.
        held.swap(m_heldBlocks);
    }
    for (const auto& [datagram, port] : held)
        Send(datagram, port);
}

DWORD SimController::LastBulkRequestId() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastBulkId;
}

// Holds all blocks of the last answer, also those skipped or held, so that a caller can send a
// lost one again with its own sequence number.
std::vector<SimDatagram> SimController::LastBulkAnswer() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastBulkAnswer;
}

std::vector<BYTE> SimController::LastSettingsRecord() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastSettings;
}

std::string SimController::LastCommandString() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastCommandString;
}

std::vector<std::string> SimController::CommandStrings() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commandStrings;
}

std::string SimController::LastNotice() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastNotice;
}

std::string SimController::LastBulkText() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastBulkText;
}

std::vector<std::pair<WORD, std::string>> SimController::BulkRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bulkRequests;
}

std::vector<WORD> SimController::KeySequences() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_keySequences;
}

std::vector<WORD> SimController::BlockAcks() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_blockAcks;
}

// Takes no lock, so HandleCommand may call it with m_lock held. A payload that is too long or a
// port of 0 sends nothing.
void SimController::SendTo(WORD seq, WORD type, const void* payload, size_t length, WORD port, bool badCrc) {
    std::vector<BYTE> bytes = EncodeDatagram(seq, type, payload, length, port);
    if (bytes.empty() || port == 0)
        return;
    // The packet is sealed correctly first and its CRC changed afterwards, so the receiver gets a
    // frame of the right size and length that fails on the CRC alone.
    if (badCrc) {
        FCQ_WhitenDatagram(port, bytes.data(), bytes.size());
        bytes[offsetof(FC_PACKET_HEADER, crc)] ^= 0x5A;
        FCQ_WhitenDatagram(port, bytes.data(), bytes.size());
    }
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(m_socket, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void SimController::Send(const SimDatagram& datagram, WORD port) {
    // Port 0 stands for the port the last datagram came from.
    SendTo(datagram.seq, datagram.type, datagram.payload.data(), datagram.payload.size(),
           port != 0 ? port : m_stationPort.load(), datagram.badCrc);
}

void SimController::SendText(WORD type, const std::string& text, WORD port) {
    SimDatagram datagram;
    datagram.type = type;
    datagram.payload.assign(text.begin(), text.end());
    datagram.payload.push_back(0);
    Send(datagram, port);
}

// Takes m_lock itself, so a caller that holds it has to let go first. The reply is the head, the
// four sizes as eight bytes, then the settings record.
std::vector<BYTE> SimController::SettingsReply(size_t index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const Controller& controller = m_controllers.at(index);
    std::vector<BYTE> payload(sizeof(CNC_SETTINGS_REPLY_HEAD) + sizeof kSettingsSizes +
                              sizeof(tagNETDEVICESETTINGS));
    const CNC_SETTINGS_REPLY_HEAD head{controller.identity.xid, 4};
    std::memcpy(payload.data(), &head, sizeof head);
    std::memcpy(payload.data() + sizeof head, kSettingsSizes, sizeof kSettingsSizes);
    std::memcpy(payload.data() + sizeof head + sizeof kSettingsSizes, &controller.settings,
                sizeof controller.settings);
    return payload;
}

void SimController::SendStatus(DWORD xid, DWORD value) {
    SimDatagram datagram;
    datagram.type = FC_PACKET_TYPE_STATUS;
    // The record is zero except for the XID at its start and the value at offset 36.
    datagram.payload.assign(kCncStatusRecordBytes, 0);
    std::memcpy(datagram.payload.data(), &xid, sizeof xid);
    std::memcpy(datagram.payload.data() + 36, &value, sizeof value);
    Send(datagram);
}

// The session's datagrams leave here; its identity answers speak for controller 0, not for the module.
void SimController::Transmit(void* context, const void* datagram, size_t length, DWORD address, WORD port) {
    SimController* self = static_cast<SimController*>(context);
    // Only the type is read back (the packet goes out as it came unless it is an identity answer).
    if (length < FC_HEADER_SIZE)
        return;
    BYTE head[FC_HEADER_SIZE];
    std::memcpy(head, datagram, sizeof head);
    // The port here is the destination's, as in whitening. For port 7878 and a length of 100, 7878
    // + 98 = 7976 leaves entry 40 for the word at offset 2, entry 41 for the next, and so on round
    // the table. The first two bytes are not whitened.
    const unsigned first = (port + (length - 2)) & 0xFF; // whitening entry of the word at offset 2
    for (size_t at = 2; at + 1 < sizeof head; at += 2) {
        const WORD mask = FCQ_WhitenTable[(first + (at - 2) / 2) & 0xFF];
        head[at] ^= LOBYTE(mask);
        head[at + 1] ^= HIBYTE(mask);
    }
    FC_PACKET_HEADER header;
    std::memcpy(&header, head, sizeof header);
    std::vector<BYTE> identityAnswer;
    const void* bytes = datagram;
    size_t size = length;
    if (header.type == FC_PACKET_TYPE_INIT_ACK || header.type == FC_PACKET_TYPE_BYE_ACK) {
        // Identity takes m_lock, so this must not run inside HandleCommand. The state is taken
        // from the live session, since the stored identity does not follow it.
        ControllerIdentity identity = self->Identity(0);
        identity.state = static_cast<DWORD>(self->m_session->state.load());
        // Keeps the sequence number and type of the session's own answer, so that the station can
        // still match it to its request.
        identityAnswer = EncodeTextDatagram(header.seq, header.type, BuildIdentityText(identity), port);
        bytes = identityAnswer.data();
        size = identityAnswer.size();
    }
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    sendto(self->m_socket, bytes, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void SimController::Run() {
    // The spare 64 bytes let an overlong datagram show up as longer than the maximum instead of
    // being cut to exactly that size.
    BYTE datagram[FC_MAX_DATAGRAM + 64];
    auto lastStep = std::chrono::steady_clock::now();
    while (!m_stop) {
        sockaddr_in from = {};
        int fromLength = sizeof from;
        const ssize_t n =
            recvfrom(m_socket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        bool fileData = false;
        // A read that timed out or failed gives a negative n; the round then goes on to the
        // session step, which keeps the session running without traffic.
        if (n > 0) {
            Handle(datagram, static_cast<size_t>(n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
            FC_PACKET_HEADER header;
            if (static_cast<size_t>(n) >= sizeof header) {
                std::memcpy(&header, datagram, sizeof header); // in clear once handled
                fileData = header.type == FC_PACKET_FILE_DATA;
            }
        }
        // A block of file data needs no session step of its own: its answer went out as it was taken. The
        // step runs after every other datagram and every wait that ran out, whenever the session has a
        // packet to send, and at least once a millisecond.
        const auto now = std::chrono::steady_clock::now();
        if (!fileData || now - lastStep >= std::chrono::milliseconds(1) || FCQ_UL_IsTransferBusy(m_session)) {
            // Handle and this poll both run on the network thread, so packets and steps reach the
            // session one after the other.
            FCQ_Poll(m_session);
            lastStep = now;
        }
    }
}

// The buffer is changed in place, and Run reads the type from it afterwards. The order matters:
// commands are taken out first, then the holds apply, and what is left goes to the session.
void SimController::Handle(BYTE* datagram, size_t length, DWORD address, WORD port) {
    FCQ_WhitenDatagram(m_port, datagram, length);
    // Set before the check, so even a damaged datagram decides where later unrequested packets go.
    m_stationPort = port;
    const bool intact = FCQ_CheckDatagram(datagram, length) == FCQ_DATAGRAM_OK;
    if (intact) {
        FC_PACKET_HEADER header;
        std::memcpy(&header, datagram, sizeof header);
        // True means the packet has been dealt with, even if it was muted, and the session does
        // not see it.
        if (HandleCommand(header.type, header.seq, datagram + FC_HEADER_SIZE, header.len, address, port))
            return;
        // Compares the low byte alone, so types that differ only in the high byte are held
        // together. They have been counted by now.
        if (m_holdData && LOBYTE(header.type) == FC_PACKET_TYPE_DATA)
            return;
        // exchange disarms the trigger as it reads it, so it fires once. The block that fires it
        // is withheld too, because m_holdSession is tested right after.
        if (header.type == FC_PACKET_FILE_DATA && m_holdAtFileData.exchange(false))
            m_holdSession = true;
    }
    // Commands are still answered during this hold, as they were handled above; the session gets
    // no packets, but Run keeps polling it.
    if (m_holdSession)
        return;
    // A damaged datagram is passed on as well, through the session's other entry, rather than
    // dropped here.
    if (intact)
        FCQ_OnIntactPacket(m_session, datagram, length, address, port);
    else
        FCQ_OnPacket(m_session, datagram, length, address, port);
}

// Holds m_lock throughout, except while SettingsReply runs. Counting and most recording come
// before the test for muting, so a muted request can still be seen by the caller.
bool SimController::HandleCommand(WORD type, WORD seq, const BYTE* payload, WORD len, DWORD, WORD port) {
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_received[type];
    const bool muted = m_muted.count(type) != 0;
    const char* text = reinterpret_cast<const char*>(payload);
    switch (type) {
    case FC_PACKET_TYPE_PROBE:
        if (!muted)
            for (Controller& controller : m_controllers)
                if (!controller.silent) {
                    // Each controller that is not silent sends its own answer, so one probe can
                    // bring several identities from the same port.
                    const std::string identity = BuildIdentityText(controller.identity);
                    SendTo(0, FC_PACKET_TYPE_PROBE_ACK, identity.c_str(), identity.size() + 1, port);
                }
        return true;
    case FC_PACKET_TYPE_CONFIG:
        if (!muted)
            for (Controller& controller : m_controllers)
                if (!controller.silent && ApplySettingsText(controller.identity, text, len)) {
                    const std::string identity = BuildIdentityText(controller.identity);
                    SendTo(0, FC_PACKET_TYPE_CONFIG_ACK, identity.c_str(), identity.size() + 1, port);
                }
        return true;
    case FC_PACKET_TYPE_SETTINGS:
        m_lastSettings.assign(payload, payload + len);
        if (!muted)
            SendTo(0, FC_PACKET_TYPE_SETTINGS_ACK, nullptr, 0, port);
        return true;
    case FC_PACKET_TYPE_SETTINGS_GET:
        if (!muted) {
            const size_t count = m_controllers.size();
            for (size_t i = 0; i < count; ++i) {
                if (m_controllers[i].silent)
                    continue;
                // SettingsReply locks m_lock itself, and std::mutex is not recursive, so calling
                // it with the lock held would deadlock. The index stays valid meanwhile because
                // controllers are added but not removed.
                lock.unlock();
                const std::vector<BYTE> reply = SettingsReply(i);
                lock.lock();
                SendTo(0, FC_PACKET_TYPE_SETTINGS_DATA, reply.data(), reply.size(), port);
            }
        }
        return true;
    case FC_PACKET_TYPE_START:
        // Takes all len bytes, any NUL included, whereas the notice text below ends at its first
        // NUL.
        m_lastCommandString.assign(text, len);
        m_commandStrings.push_back(m_lastCommandString);
        [[fallthrough]];
    case FC_PACKET_TYPE_PAUSE:
    case FC_PACKET_TYPE_RESUME:
    case FC_PACKET_TYPE_CANCEL:
        // Relies on the acknowledgement's type being one above the command's for all four commands
        // that arrive here.
        if (!muted)
            SendTo(0, static_cast<WORD>(type + 1), nullptr, 0, port);
        return true;
    case FC_PACKET_TYPE_VKEY:
        m_keySequences.push_back(seq);
        // Returns the key's own sequence number, where the other acknowledgements use 0, so each
        // key can be matched to its answer.
        if (!muted)
            SendTo(seq, FC_PACKET_TYPE_VKEY_ACK, nullptr, 0, port);
        return true;
    case FC_PACKET_TYPE_NOTICE:
        m_lastNotice.assign(text, strnlen(text, len));
        if (!muted)
            SendTo(0, FC_PACKET_TYPE_NOTICE_ACK, nullptr, 0, port);
        return true;
    case FC_PACKET_TYPE_BLOCK_GET:
        if (len > sizeof(CNC_BULK_REQUEST_HEAD))
            m_lastBulkText.assign(
                text + sizeof(CNC_BULK_REQUEST_HEAD),
                strnlen(text + sizeof(CNC_BULK_REQUEST_HEAD), len - sizeof(CNC_BULK_REQUEST_HEAD)));
        if (len >= sizeof(CNC_BULK_REQUEST_HEAD)) {
            CNC_BULK_REQUEST_HEAD head;
            std::memcpy(&head, payload, sizeof head);
            ++m_receivedBulk[head.kind];
            // A request without text is recorded with an empty string, so the entries keep the
            // order and number of the requests.
            m_bulkRequests.emplace_back(head.kind, len > sizeof head ? m_lastBulkText : std::string());
            if (m_mutedBulk.count(head.kind) != 0)
                return true;
        }
        if (!muted)
            AnswerBulk(payload, len, port);
        return true;
    case FC_PACKET_TYPE_BLOCK_DATA_ACK:
        // Acknowledgements are just recorded; no block is sent again because one is missing.
        m_blockAcks.push_back(seq);
        return true;
    default:
        return false;
    }
}

// Answers a bulk request with its acknowledgement and then every block at once (m_lock held).
void SimController::AnswerBulk(const BYTE* payload, WORD len, WORD port) {
    // A request too short for its head gets no answer at all, not even the acknowledgement.
    if (len < sizeof(CNC_BULK_REQUEST_HEAD))
        return;
    CNC_BULK_REQUEST_HEAD head;
    std::memcpy(&head, payload, sizeof head);
    const std::string text = m_lastBulkText;
    SendTo(0, FC_PACKET_TYPE_BLOCK_GET_ACK, nullptr, 0, port);

    // The request text is "<drive>,<pattern or name>".
    const size_t comma = text.find(',');
    // "U,*.dat" has its comma at 1 and gives drive U and the name "*.dat". With the comma
    // elsewhere the drive is S, and without one the whole text is the name.
    const char drive = comma == 1 ? text[0] : 'S';
    const std::string name = comma == std::string::npos ? text : text.substr(comma + 1);
    const bool stored = m_store != nullptr && (drive == 'S' || drive == 'U');

    std::vector<std::vector<BYTE>> pieces;
    if (head.kind == BLOCK_TYPE_FILE_LIST) {
        for (const std::string& piece :
             FileListPieces(stored ? StoredFiles(*m_store, drive) : m_files, kFreeKb, kListPieceBytes)) {
            std::vector<BYTE> bytes(piece.begin(), piece.end());
            // Each piece of the list ends in its own NUL, which comes on top of the
            // kListPieceBytes limit.
            bytes.push_back(0);
            pieces.push_back(bytes);
        }
    } else if (head.kind == BLOCK_TYPE_FILE_DELETE) {
        // A name deletes that file alone; a pattern (or no name) every file it takes in, as a controller
        // does.
        if (stored) {
            // StoredFiles returns a finished list, so removing files here does not disturb a
            // directory walk in progress.
            for (const SimFile& file : StoredFiles(*m_store, drive)) {
                if (!DeleteNameTakes(name, file.name))
                    continue;
                const std::string path = m_store->PathOf(drive, file.name);
                if (!path.empty())
                    std::remove(path.c_str());
            }
        }
        // The list from SetFiles follows the same rule, whether or not the store was used.
        m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                     [&](const SimFile& file) { return DeleteNameTakes(name, file.name); }),
                      m_files.end());
        // One empty piece makes the answer a single block, which carries both the first and the
        // last flag.
        pieces.emplace_back();
    } else if (head.kind == BLOCK_TYPE_FILE_FW) {
        // An image of 2500 bytes gives pieces of 1000, 1000 and 500. An empty image still gets one
        // empty piece, so that the request is answered.
        for (size_t at = 0; at < m_firmware.size(); at += kFirmwarePieceBytes)
            pieces.emplace_back(m_firmware.begin() + static_cast<long>(at),
                                m_firmware.begin() +
                                    static_cast<long>(std::min(at + kFirmwarePieceBytes, m_firmware.size())));
        if (pieces.empty())
            pieces.emplace_back();
    } else {
        // An unknown kind has had its acknowledgement but gets no blocks, and the record of the
        // last answer stays as it was.
        return;
    }
    m_lastBulkId = head.requestId;
    m_lastBulkAnswer.clear();
    std::set<int> lost = m_skipBlocks;
    // The count goes down once per list answer, not per block; at 0 the set no longer applies.
    if (head.kind == BLOCK_TYPE_FILE_LIST && m_skipListAnswers > 0) {
        --m_skipListAnswers;
        lost.insert(m_skipListBlocks.begin(), m_skipListBlocks.end());
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The number is used up even if the block is then skipped or held, so the station sees a
        // gap. It runs on from one answer to the next and wraps after 65535.
        const WORD seq = m_nextBlockSeq++;
        CNC_BLOCK_DATA_HEAD block{0, head.requestId};
        if (i == 0)
            block.flags |= CNC_BLOCK_FLAG_FIRST;
        if (i + 1 == pieces.size())
            block.flags |= CNC_BLOCK_FLAG_LAST;
        std::vector<BYTE> bytes(sizeof block);
        std::memcpy(bytes.data(), &block, sizeof block);
        bytes.insert(bytes.end(), pieces[i].begin(), pieces[i].end());
        SimDatagram datagram{seq, FC_PACKET_TYPE_BLOCK_DATA, bytes, false};
        // Recorded before the block can be skipped or held, which keeps LastBulkAnswer complete.
        m_lastBulkAnswer.push_back(datagram);
        if (lost.count(static_cast<int>(i)) != 0)
            continue;
        // Tested after the lost set, so a block named in both is lost and not held.
        if (m_holdBlocks.count(static_cast<int>(i)) != 0) {
            m_heldBlocks.emplace_back(std::move(datagram), port);
            continue;
        }
        SendTo(seq, FC_PACKET_TYPE_BLOCK_DATA, bytes.data(), bytes.size(), port);
    }
}

} // namespace netcncsim
