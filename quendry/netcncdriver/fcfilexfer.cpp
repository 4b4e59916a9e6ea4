// File transfer over a session. One transfer at a time; its record lives in the session.
//
// Control packets of a transfer (FILE_OPEN, FILE_OPEN_ACK, FILE_CLOSE, FILE_CLOSE_ACK) are not sent where
// they arise but entered into a deferred list, which the file pump empties oldest first, one entry per
// call, when the send ring has room. The pump also reads the local file into FILE_DATA packets, one per
// call; it runs on every timer step and after every ACK, so the send ring stays full while the
// stop-and-wait session drains it.
//
// The side that sends the data is the one that reads its file: the requester of a PUT, the answerer of a
// GET. It marks the packet that carries the end of the file; the ACK of that packet (or an empty read
// when the size is a multiple of 1024) makes it send FILE_CLOSE, answered by FILE_CLOSE_ACK. Either
// packet, sent or received, ends the transfer with "File Closed".
//
// Every abnormal end sets a negative last file result, and the caller is told by a notification: a
// refused open (9), a file time-out (10), and otherwise "File Failed" (13), which a negative code in a
// FILE_CLOSE or FILE_CLOSE_ACK also brings.
//
// The answering side opens and closes its file through steps installed with FCQ_SetFileSteps (the
// controller's file store); without them an open succeeds and nothing is stored.
//
// Locks: the record belongs to the session's state lock; the pump takes the send lock to fill slots.
#include "netcncdriver/fcfilexfer.h"

#include "common/ticksince.h"
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/netcnconnector.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "winport/openfile.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>

namespace {

constexpr size_t kLocalFileBuffer = 64 * 1024;

class Guard {
public:
    explicit Guard(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~Guard() { LeaveCriticalSection(&m_section); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

struct FileSteps {
    FCQ_FILE_OPEN_STEP open = nullptr;
    FCQ_FILE_CLOSE_STEP close = nullptr;
    void* context = nullptr;
};

std::mutex g_stepsMutex;
std::map<const FC_SESSION*, FileSteps> g_steps;

FileSteps StepsOf(const FC_SESSION* session) {
    std::lock_guard<std::mutex> lock(g_stepsMutex);
    const auto found = g_steps.find(session);
    return found != g_steps.end() ? found->second : FileSteps{};
}

bool HasFileName(const FC_SESSION* session) {
    return session != nullptr && session->file.fileName[0] != '\0';
}

// The side that reads its file and sends FILE_DATA.
bool SendsData(const FC_FILE_XFER& file) {
    return file.peerOpened ? file.operation == FC_FILE_OP_GET : file.operation == FC_FILE_OP_PUT;
}

bool ReceivesData(const FC_FILE_XFER& file) {
    return file.peerOpened ? file.operation == FC_FILE_OP_PUT : file.operation == FC_FILE_OP_GET;
}

WORD SubType(WORD type) {
    return static_cast<WORD>(type >> 8);
}

DWORD DeferredEntry(WORD type, int code) {
    return (static_cast<DWORD>(SubType(type)) << 24) | static_cast<WORD>(static_cast<int16_t>(code));
}

// "File Failed", once per transfer.
void PostFailure(FC_SESSION* session) {
    if (session->file.failurePosted)
        return;
    session->file.failurePosted = 1;
    FCQ_PostNotify(session, FC_NOTIFY_FILE_FAILED);
}

// Closes the local file; a fetched file's copy is removed, so the file that was there stays.
void CloseLocalFile(FC_FILE_XFER& file) {
    if (file.localFile != nullptr) {
        std::fclose(file.localFile);
        file.localFile = nullptr;
    }
    delete[] file.localBuffer;
    file.localBuffer = nullptr;
    delete file.localCopy; // discards the copy
    file.localCopy = nullptr;
}

// Puts a fetched file's copy, now whole, in the local file's place; false (the copy removed, the file as it
// was) when the last bytes cannot be written or the copy cannot take its place.
bool KeepFetchedFile(FC_FILE_XFER& file) {
    bool kept = file.localFile != nullptr;
    if (file.localFile != nullptr) {
        kept = std::fflush(file.localFile) == 0 && !std::ferror(file.localFile);
        kept = std::fclose(file.localFile) == 0 && kept;
        file.localFile = nullptr;
    }
    kept = kept && file.localCopy != nullptr && file.localCopy->Commit() == 0;
    CloseLocalFile(file);
    return kept;
}

// Ends the transfer: the answering side's close step (when it has not run), the local file, the record.
void EndTransfer(FC_SESSION* session, int code) {
    FC_FILE_XFER& file = session->file;
    if (file.peerOpened && !file.closeStepDone) {
        const FileSteps steps = StepsOf(session);
        if (steps.close != nullptr)
            steps.close(steps.context, file.localFile, code, file.bytesWritten);
    }
    CloseLocalFile(file);
    std::memset(&file, 0, sizeof file);
}

// Enters a control packet into the deferred list, behind those already waiting. A full list refuses it
// and says so: the transfer is then failed.
bool Defer(FC_SESSION* session, WORD type, int code) {
    FC_FILE_XFER& file = session->file;
    if (file.deferredCount >= FC_FILE_DEFERRED_MAX) {
        FCQ_Log("Deferred list full, type %04X code %d not sent\r\n", static_cast<DWORD>(type), code);
        session->lastFileResult = FC_FILE_ERROR_DEFERRED_FULL;
        PostFailure(session);
        return false;
    }
    file.deferred[file.deferredCount++] = DeferredEntry(type, code);
    return true;
}

// Removes a FILE_OPEN that has not left yet; true when there was one.
bool WithdrawDeferredOpen(FC_FILE_XFER& file) {
    for (DWORD i = 0; i < file.deferredCount; ++i) {
        if ((file.deferred[i] >> 24) == SubType(FC_PACKET_FILE_OPEN)) {
            std::memmove(&file.deferred[i], &file.deferred[i + 1],
                         (file.deferredCount - i - 1) * sizeof(DWORD));
            --file.deferredCount;
            return true;
        }
    }
    return false;
}

// Seals the slot at the send tail and queues it; sent at once when nothing is outstanding. Send lock held.
void QueueTailSlot(FC_SESSION* session, WORD type, WORD len, int last) {
    FC_SLOT& slot = session->sendSlots[session->sendTail];
    slot.state = FC_SLOT_QUEUED;
    slot.last = last;
    slot.sendTick = 0;
    slot.tries = 0;
    slot.busyTick = 0;
    FCQ_SealPacket(slot.packet, sizeof slot.packet, session->nextSendSeq, type, len);
    if (session->outstanding == 0) {
        if (session->sendFunction != nullptr)
            session->sendFunction(session, slot.packet, FC_HEADER_SIZE + len, 0, 0);
        slot.state = FC_SLOT_SENT;
        slot.sendTick = StoredTick();
    }
    session->nextSendSeq = static_cast<WORD>(session->nextSendSeq + 1);
    ++session->outstanding;
    session->sendTail = (session->sendTail + 1) % session->sendSlotCount;
}

// Field values go between "[" and "]" in the open text: brackets inside a name would start new fields.
// Only the local path, which the controller does not store under, is carried so; a remote name holding
// them is refused before (FCQ_FitsDriveName).
std::string FieldText(const char* text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '[', '(');
    std::replace(out.begin(), out.end(), ']', ')');
    return out;
}

int BuildOpenText(const FC_FILE_XFER& file, char* buffer, size_t size) {
    const char letter = file.drive >= 0 && file.drive < 6 ? FC_DRIVE_LETTERS[file.drive] : 'S';
    const char drive[2] = {letter, '\0'};
    int n = std::snprintf(
        buffer, size, "FILE[%s]SAVEAS[%s]SIZE[%lu]DRIVE[%s]FLASHBASE[%lu]FLASHSIZE[%lu]%s[1]",
        FieldText(file.fileName).c_str(), FieldText(file.saveAsName).c_str(),
        static_cast<unsigned long>(file.size), drive, static_cast<unsigned long>(file.flashBase),
        static_cast<unsigned long>(file.flashSize), file.operation == FC_FILE_OP_PUT ? "PUT" : "GET");
    if (file.drive == FC_DRIVE_K && file.flashBase == FC_FLASH_BASE_CLOCK && n > 0 &&
        static_cast<size_t>(n) < size) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        const unsigned long year = now.wYear > 2000 ? now.wYear - 2000u : now.wYear;
        const unsigned long date = (year * 100 + now.wMonth) * 100 + now.wDay;
        const unsigned long time = (now.wHour * 100ul + now.wMinute) * 100 + now.wSecond;
        n += std::snprintf(buffer + n, size - static_cast<size_t>(n), "CLOCK[%lu,%lu]", date, time);
    }
    return std::min<int>(n, static_cast<int>(size) - 1);
}

int PayloadCode(const BYTE* payload, WORD len) {
    int32_t code = 0;
    if (len >= sizeof code)
        std::memcpy(&code, payload, sizeof code);
    return code;
}

void LogClosed(const FC_FILE_XFER& file, const char* format) {
    FCQ_Log(format, static_cast<DWORD>(file.operation), file.size, file.fileName);
}

// ---- Starting a transfer ----

void CopyName(char (&out)[FC_FILE_NAME_SIZE], const std::string& name) {
    const size_t n = std::min(name.size(), static_cast<size_t>(FC_FILE_NAME_SIZE - 1));
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

// The file name of a local path: after its last "\" ("/" read as "\"), else after its last ":".
std::string LocalFileName(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind(':');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

DWORD HexField(const std::string& field) {
    return FCQ_ParseHex(field.c_str());
}

struct DriveChoice {
    int drive = FC_DRIVE_S;
    DWORD flashBase = 0;
    DWORD flashSize = 0;
    bool sizeGiven = false;
};

// "X:..." after the last "|": the drive, and for the flash drives "base[:size]" read field by field.
DriveChoice ParseDrive(const std::string& text) {
    DriveChoice choice;
    const size_t bar = text.rfind('|');
    if (bar == std::string::npos || bar + 2 >= text.size() || text[bar + 2] != ':')
        return choice;
    const char* letters = FC_DRIVE_LETTERS;
    const char* at = std::strchr(letters, std::toupper(static_cast<unsigned char>(text[bar + 1])));
    if (at == nullptr || *at == '\0')
        return choice;
    choice.drive = static_cast<int>(at - letters);
    if (choice.drive == FC_DRIVE_S || choice.drive == FC_DRIVE_U)
        return choice;
    const std::string fields = text.substr(bar + 3);
    const size_t colon = fields.find(':');
    choice.flashBase = HexField(fields.substr(0, colon));
    if (choice.drive != FC_DRIVE_B && colon != std::string::npos) {
        choice.flashSize = HexField(fields.substr(colon + 1));
        choice.sizeGiven = true;
    }
    return choice;
}

FILE* OpenLocal(const std::string& windowsPath, const char* mode) {
    const std::string native = winport::NativePath(windowsPath.c_str());
    return native.empty() ? nullptr : winport::OpenFileStream(native.c_str(), mode); // no pipe or device
}

bool LocalFileExists(const std::string& windowsPath) {
    const std::string native = winport::NativePath(windowsPath.c_str());
    struct stat info;
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---- The answering side ----

// A decimal field of the open request; false (and out unchanged) when absent.
bool NumberField(const char* text, int len, const char* key, DWORD* out) {
    char value[24];
    return FCQ_GetParam(text, len, key, value, sizeof value, out) > 0;
}

void OnOpenRequest(FC_SESSION* session, const char* text, int len) {
    FC_FILE_XFER& file = session->file;
    FCQ_Log("Received FC_PACKET_FILE_OPEN\r\n");
    if (HasFileName(session)) {
        FCQ_Log("Delay FC_PACKET_FILE_OPEN_ACK+FC_ERROR_FILE_IN_PROGRESS\r\n");
        Defer(session, FC_PACKET_FILE_OPEN_ACK, FC_ERROR_FILE_IN_PROGRESS);
        return;
    }
    std::memset(&file, 0, sizeof file);
    file.drive = FC_DRIVE_S;
    file.flashBase = FC_FLASH_BASE_NONE;
    file.flashSize = 0;
    file.peerOpened = 1;
    FCQ_GetParam(text, len, "FILE", file.fileName, sizeof file.fileName, nullptr);
    FCQ_GetParam(text, len, "SAVEAS", file.saveAsName, sizeof file.saveAsName, nullptr);
    NumberField(text, len, "SIZE", &file.size);
    char drive[8] = {};
    if (FCQ_GetParam(text, len, "DRIVE", drive, sizeof drive, nullptr) > 0) {
        const char* at = std::strchr(FC_DRIVE_LETTERS, std::toupper(static_cast<unsigned char>(drive[0])));
        if (at != nullptr && *at != '\0')
            file.drive = static_cast<int>(at - FC_DRIVE_LETTERS);
    }
    DWORD flag = 0;
    if (NumberField(text, len, "GET", &flag))
        file.operation = FC_FILE_OP_GET;
    if (NumberField(text, len, "PUT", &flag))
        file.operation = FC_FILE_OP_PUT;
    NumberField(text, len, "FLASHBASE", &file.flashBase);
    NumberField(text, len, "FLASHSIZE", &file.flashSize);
    FCQ_Log("Open File: OP=%u, size=%lu, name=%s\r\n", static_cast<DWORD>(file.operation), file.size,
            file.fileName);

    // A request without a name could not be told from no transfer at all.
    bool opened = false;
    if (file.fileName[0] != '\0') {
        const FileSteps steps = StepsOf(session);
        if (steps.open != nullptr) {
            const FC_FILE_REQUEST request{file.operation,  file.drive,      file.size,
                                          file.flashBase,  file.flashSize,  file.fileName,
                                          file.saveAsName, &file.localBuffer};
            file.localFile = steps.open(steps.context, request);
            opened = file.localFile != nullptr;
            if (!opened)
                CloseLocalFile(file); // frees a buffer the step may have made
        } else {
            opened = true;
        }
    }
    session->lastFileResult = 0;
    FCQ_Log("Delay FC_PACKET_FILE_OPEN_ACK\r\n");
    if (!opened) {
        file.closeStepDone = 1; // nothing was opened, nothing to close
        if (file.fileName[0] == '\0')
            CopyName(file.fileName, "?");
        Defer(session, FC_PACKET_FILE_OPEN_ACK, FC_FILE_ERROR_OPEN);
        return;
    }
    Defer(session, FC_PACKET_FILE_OPEN_ACK, FC_FILE_OPENED);
    file.state = FC_FILE_STATE_OPENED;
    file.activityTick = StoredTick();
    FCQ_PostNotify(session, FC_NOTIFY_FILE_OPENING);
}

} // namespace

// ---- Operations of the connector ----

bool FCQ_FitsDriveName(const char* name) {
    return name != nullptr && std::strlen(name) <= static_cast<size_t>(FC_DRIVE_NAME_MAX) &&
           std::strpbrk(name, "[]") == nullptr && CncNamesOneJob(name, std::strlen(name));
}

static_assert(FC_JOB_NAME_MAX == kCncBulkNameMax, "a job sent is one a delete request can name");
static_assert(FC_JOB_NAME_MAX <= FC_DRIVE_NAME_MAX);

bool FCQ_FitsJobName(const char* name) {
    return FCQ_FitsDriveName(name) && std::strlen(name) <= static_cast<size_t>(FC_JOB_NAME_MAX);
}

int FCQ_UL_OpenFile(FC_SESSION* session, int operation, const char* text) {
    if (session == nullptr || text == nullptr)
        return FC_FILE_ERROR_NO_SESSION;
    FC_STATE_GUARD stateLock(session);
    const std::string all(text);
    const size_t bar = all.find('|');
    std::string local = all.substr(0, bar);
    const std::string option = bar == std::string::npos ? std::string() : all.substr(bar);
    // The local file is the text before its first ","; a sending whose whole local part names a file
    // sends that file, so that a name with a comma never sends the file its first part names.
    if (operation != FC_FILE_OP_PUT || !LocalFileExists(local))
        local = local.substr(0, local.find(','));
    const std::string remote = option.size() > 3 ? option.substr(3) : LocalFileName(local);

    session->lastFileResult = 0;
    if (HasFileName(session))
        return FC_FILE_ERROR_NO_SESSION;
    const DriveChoice drive = ParseDrive(all);

    // The controller stores the file under the save-as name: one cut or changed would store it under
    // another job's name and replace that job. A job sent there must be one a delete can name after.
    const bool driveName = drive.drive == FC_DRIVE_S || drive.drive == FC_DRIVE_U;
    const bool fits =
        operation == FC_FILE_OP_PUT ? FCQ_FitsJobName(remote.c_str()) : FCQ_FitsDriveName(remote.c_str());
    if (driveName ? !fits : remote.size() > static_cast<size_t>(FC_SAVEAS_NAME_MAX)) {
        FCQ_Log("Open File refused: remote name \"%s\" does not fit the request\r\n", remote.c_str());
        return FC_FILE_ERROR_NAME;
    }

    FC_FILE_XFER& file = session->file;
    FILE* localFile = nullptr;
    char* localBuffer = nullptr;
    winport::FileReplacement* localCopy = nullptr;
    DWORD size = 0;
    if (operation == FC_FILE_OP_PUT) {
        if (!LocalFileExists(local))
            return FC_FILE_ERROR_NOT_FOUND;
        localFile = OpenLocal(local, "rb");
        if (localFile == nullptr)
            return FC_FILE_ERROR_OPEN;
        // The pump reads one block per packet: a larger buffer reads the file in fewer calls. (stdio
        // takes the size only together with a buffer: without one it keeps its own 4 KB.)
        localBuffer = new (std::nothrow) char[kLocalFileBuffer];
        if (localBuffer != nullptr)
            std::setvbuf(localFile, localBuffer, _IOFBF, kLocalFileBuffer);
        long length = -1;
        if (std::fseek(localFile, 0, SEEK_END) == 0)
            length = std::ftell(localFile);
        if (length < 0 || static_cast<unsigned long long>(length) > 0xFFFFFFFFull || length == 0) {
            std::fclose(localFile);
            delete[] localBuffer;
            return length == 0 ? FC_FILE_ERROR_EMPTY : FC_FILE_ERROR_OPEN;
        }
        size = static_cast<DWORD>(length);
    } else if (operation == FC_FILE_OP_GET) {
        // Written beside the local file (a link's file; a read-only one refused) and put in its place only
        // whole: a download that fails or is cancelled leaves the file that was there.
        localCopy = new (std::nothrow) winport::FileReplacement;
        const std::string native = winport::NativePath(local.c_str());
        if (localCopy == nullptr || native.empty() || localCopy->Begin(native) != 0 ||
            (localFile = ::fdopen(localCopy->Descriptor(), "w+b")) == nullptr) {
            delete localCopy;
            return FC_FILE_ERROR_OPEN;
        }
        localCopy->TakeDescriptor(); // the stream closes it
    }

    std::memset(&file, 0, sizeof file);
    file.operation = operation;
    file.state = FC_FILE_STATE_OPENING;
    file.localFile = localFile;
    file.localBuffer = localBuffer;
    file.localCopy = localCopy;
    file.size = size;
    file.drive = drive.drive;
    file.flashBase = drive.flashBase;
    file.flashSize = drive.sizeGiven ? drive.flashSize : (operation == FC_FILE_OP_PUT ? size : 0);
    std::string windowsName = local;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    CopyName(file.fileName, windowsName);
    if (driveName)
        CopyName(file.saveAsName, std::string(1, FC_DRIVE_LETTERS[drive.drive]) + ":/" + remote);
    else
        CopyName(file.saveAsName, remote);
    if (file.fileName[0] == '\0') {
        // Nothing to name the transfer by: no transfer at all.
        CloseLocalFile(file);
        std::memset(&file, 0, sizeof file);
        return FC_FILE_ERROR_NOT_FOUND;
    }
    FCQ_Log("Open File: OP=%u, size=%lu, name=%s\r\n", static_cast<DWORD>(operation), file.size,
            file.fileName);
    Defer(session, FC_PACKET_FILE_OPEN, 0);
    return FC_FILE_OPENED;
}

void FCQ_UL_CancelFile(FC_SESSION* session) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    if (!HasFileName(session))
        return;
    FC_FILE_XFER& file = session->file;
    session->lastFileResult = FC_FILE_ERROR_CANCELLED;
    if (file.state == FC_FILE_STATE_OPENING && WithdrawDeferredOpen(file)) {
        // The peer never heard of it, so it gets no reports either: on a slow wire one could arrive
        // after the open of the next transfer and end that one instead.
        PostFailure(session);
        EndTransfer(session, FC_FILE_ERROR_CANCELLED);
        return;
    }
    if (file.state != FC_FILE_STATE_CLOSING) {
        if (!file.peerOpened)
            CloseLocalFile(file);
        FCQ_Log("Delay FC_PACKET_FILE_CLOSE\r\n");
        Defer(session, FC_PACKET_FILE_CLOSE, FC_FILE_ERROR_CANCELLED);
        file.state = FC_FILE_STATE_CLOSING;
    } else if (!file.peerOpened) {
        // Closing already (the last block was acknowledged): the close under way ends the transfer on
        // both sides, and nothing more is read. With the local file closed, a later FCQ_UL_AbortFile
        // leaves that close alone instead of dropping the record the controller still waits on.
        CloseLocalFile(file);
    }
    // The reports carry this side's next sequence number ("TxNextSeq="), which is past the open of the
    // transfer they end and not past the open of any later one: the peer drops a report that is older
    // than the transfer it has open (FCQ_FileOnCancelError).
    for (int i = 0; i < 3; ++i)
        FCQ_SendError(session, FC_FILE_ERROR_CANCELLED);
}

void FCQ_UL_AbortFile(FC_SESSION* session) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    if (!FCQ_FileIsOpen(session))
        return;
    if (session->lastFileResult >= 0)
        session->lastFileResult = FC_FILE_ERROR_CANCELLED;
    EndTransfer(session, FC_FILE_ERROR_CANCELLED);
}

bool FCQ_UL_IsTransferBusy(FC_SESSION* session) {
    if (session == nullptr)
        return false;
    FC_STATE_GUARD stateLock(session);
    if (!HasFileName(session))
        return false;
    const FC_FILE_XFER& file = session->file;
    const bool reads = (file.state == FC_FILE_STATE_OPENED || file.state == FC_FILE_STATE_TRANSFERRING) &&
                       SendsData(file) && file.localFile != nullptr && !file.endRead;
    return (file.deferredCount > 0 || reads) && FCQ_UL_CanSend(session) == 1;
}

void FCQ_PublishFileView(FC_SESSION* session) {
    const bool named = HasFileName(session);
    session->fileStateSeen.store(named ? session->file.state : -1, std::memory_order_relaxed);
    session->fileResultSeen.store(session->lastFileResult, std::memory_order_relaxed);
    session->fileBytesSeen.store(named ? static_cast<long>(session->file.bytesSent) : -1,
                                 std::memory_order_relaxed);
}

// The three readers never wait for the state lock: while another thread holds it (the network thread
// keeps it across its sends) they answer from the view published as it was last released, which is
// what that thread's last step left. Otherwise (the lock is free, or held by the caller itself) they
// read the transfer as it stands.
namespace {

template <typename Value, typename Live>
Value ReadFileView(FC_SESSION* session, const std::atomic<Value>& seen, Live live) {
    if (!TryEnterCriticalSection(&session->stateLock))
        return seen.load();
    const Value value = live();
    LeaveCriticalSection(&session->stateLock);
    return value;
}

} // namespace

int FCQ_UL_GetFileState(FC_SESSION* session) {
    if (session == nullptr)
        return -1;
    return ReadFileView(session, session->fileStateSeen,
                        [session] { return HasFileName(session) ? session->file.state : -1; });
}

int FCQ_UL_GetFileResult(FC_SESSION* session) {
    if (session == nullptr)
        return -1;
    return ReadFileView(session, session->fileResultSeen, [session] { return session->lastFileResult; });
}

long FCQ_UL_GetFileBytesSent(FC_SESSION* session) {
    if (session == nullptr)
        return -1;
    return ReadFileView(session, session->fileBytesSeen, [session] {
        return HasFileName(session) ? static_cast<long>(session->file.bytesSent) : -1L;
    });
}

void FCQ_SetFileSteps(FC_SESSION* session, FCQ_FILE_OPEN_STEP open, FCQ_FILE_CLOSE_STEP close,
                      void* context) {
    if (session == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_stepsMutex);
    if (open == nullptr && close == nullptr)
        g_steps.erase(session);
    else
        g_steps[session] = FileSteps{open, close, context};
}

// ---- Steps run by the session ----

bool FCQ_FileIsOpen(const FC_SESSION* session) {
    return HasFileName(session) && session->file.localFile != nullptr;
}

void FCQ_FileTouch(FC_SESSION* session) {
    // Also after the local file was closed: the packets still in the send ring are progress.
    if (HasFileName(session))
        session->file.activityTick = StoredTick();
}

void FCQ_FileDrop(FC_SESSION* session) {
    if (session == nullptr)
        return;
    if (HasFileName(session)) {
        // The session ended under a live transfer.
        session->lastFileResult = FC_FILE_ERROR_NO_SESSION;
        PostFailure(session);
        EndTransfer(session, FC_FILE_ERROR_NO_SESSION);
        return;
    }
    CloseLocalFile(session->file);
    std::memset(&session->file, 0, sizeof session->file);
}

void FCQ_FileOnLastAcked(FC_SESSION* session) {
    if (!HasFileName(session) || session->file.state != FC_FILE_STATE_TRANSFERRING)
        return;
    Defer(session, FC_PACKET_FILE_CLOSE, 0);
    session->file.state = FC_FILE_STATE_CLOSING;
}

namespace {

// The sender's next sequence number in an ERR report ("-22, Error:state=2, TxNextSeq=123, ..."), as
// every report of this system's sessions carries it; false for a report without one.
bool ReportedNextSeq(const BYTE* report, WORD length, DWORD& seq) {
    if (report == nullptr)
        return false;
    const char* text = reinterpret_cast<const char*>(report);
    const std::string body(text, strnlen(text, length));
    static constexpr char kKey[] = "TxNextSeq=";
    const size_t at = body.find(kKey);
    if (at == std::string::npos)
        return false;
    const char* begin = body.c_str() + at + sizeof kKey - 1;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        return false;
    seq = static_cast<DWORD>(value);
    return true;
}

} // namespace

void FCQ_FileOnCancelError(FC_SESSION* session, const BYTE* report, WORD length) {
    if (!HasFileName(session))
        return;
    FC_STATE_GUARD stateLock(session);
    FC_FILE_XFER& file = session->file;
    if (file.state == FC_FILE_STATE_CLOSING)
        return;
    // A report that names the sender's position (its next sequence number) and is not past the open of
    // the transfer this side answers was sent before that open: it ends an earlier transfer.
    DWORD senderNext = 0;
    if (file.peerOpened && ReportedNextSeq(report, length, senderNext)) {
        const WORD ahead = static_cast<WORD>(static_cast<WORD>(senderNext) - file.openSeq);
        if (ahead == 0 || ahead >= 0x8000) {
            FCQ_Log("Stale cancel report ignored\r\n");
            return;
        }
    }
    // The peer gave up: whatever this side holds is incomplete.
    session->lastFileResult = FC_FILE_ERROR_CANCELLED;
    if (file.state == FC_FILE_STATE_OPENING && WithdrawDeferredOpen(file)) {
        PostFailure(session);
        EndTransfer(session, FC_FILE_ERROR_CANCELLED);
        return;
    }
    const int code = file.result < 0 ? file.result : FC_FILE_ERROR_CANCELLED;
    if (!file.peerOpened)
        CloseLocalFile(file);
    Defer(session, FC_PACKET_FILE_CLOSE, code);
    file.state = FC_FILE_STATE_CLOSING;
}

DWORD FCQ_PumpFile(FC_SESSION* session) {
    if (!HasFileName(session))
        return 0;
    FC_STATE_GUARD stateLock(session);
    FC_FILE_XFER& file = session->file;
    if (file.activityTick != 0 && TicksSince(file.activityTick) > FC_FILE_TIMEOUT_MS) {
        FCQ_Log(" Timeout: %s\r\n", file.fileName);
        session->lastFileResult = FC_FILE_ERROR_TIMEOUT;
        if (file.state != FC_FILE_STATE_NONE)
            FCQ_PostNotify(session, FC_NOTIFY_FILE_TIMEOUT);
        EndTransfer(session, FC_FILE_ERROR_TIMEOUT);
        return 0;
    }
    Guard sendLock(session->sendLock);

    if (file.deferredCount > 0 && FCQ_UL_CanSend(session) == 1) {
        const DWORD entry = file.deferred[0];
        --file.deferredCount;
        std::memmove(&file.deferred[0], &file.deferred[1], file.deferredCount * sizeof(DWORD));
        const WORD type = static_cast<WORD>(((entry >> 24) << 8) | FC_PACKET_TYPE_DATA);
        const int code = static_cast<int16_t>(entry & 0xFFFF);
        BYTE* payload = session->sendSlots[session->sendTail].packet + FC_HEADER_SIZE;
        const size_t room = FC_SLOT_PACKET_SIZE - FC_HEADER_SIZE;
        int len = 0;
        if (type == FC_PACKET_FILE_OPEN && file.state == FC_FILE_STATE_OPENING) {
            FCQ_Log("Send delay FC_PACKET_FILE_OPEN\r\n");
            len = BuildOpenText(file, reinterpret_cast<char*>(payload), FC_DATA_PAYLOAD_MAX) + 1;
        } else if (type == FC_PACKET_FILE_CLOSE && file.state == FC_FILE_STATE_CLOSING) {
            FCQ_Log("Send delay FC_PACKET_FILE_CLOSE\r\n");
            len = std::snprintf(reinterpret_cast<char*>(payload), room, "%d, FILE[%s]", code,
                                FieldText(file.fileName).c_str()) +
                  1;
            if (code < 0)
                PostFailure(session);
        } else {
            const int32_t value = code;
            std::memcpy(payload, &value, sizeof value);
            len = sizeof value;
            FCQ_Log("Send delay reply: %d\r\n", code);
            // A busy answer refuses another request; the transfer running here goes on.
            if (code < 0 && code != FC_ERROR_FILE_IN_PROGRESS) {
                session->lastFileResult = code;
                PostFailure(session);
            }
        }
        QueueTailSlot(session, type, static_cast<WORD>(std::min<int>(len, static_cast<int>(room))), 0);
        file.activityTick = StoredTick();
        // A busy answer belongs to another request, not to the transfer running here.
        if (type == FC_PACKET_FILE_OPEN_ACK && code < 0 && code != FC_ERROR_FILE_IN_PROGRESS) {
            EndTransfer(session, code);
            return 0;
        }
        if (type == FC_PACKET_FILE_CLOSE_ACK && file.state == FC_FILE_STATE_CLOSING) {
            FCQ_PostNotify(session, FC_NOTIFY_FILE_CLOSED);
            LogClosed(file, "Closed: OP=%u, size=%lu, name=%s\r\n");
            EndTransfer(session, code);
            return 0;
        }
    }

    if (file.state == FC_FILE_STATE_OPENED) {
        if (SendsData(file) && file.localFile != nullptr)
            std::rewind(file.localFile);
        file.state = FC_FILE_STATE_TRANSFERRING;
    }
    if (file.state != FC_FILE_STATE_TRANSFERRING || file.endRead || file.localFile == nullptr ||
        !SendsData(file) || FCQ_UL_CanSend(session) != 1)
        return 0;
    BYTE* payload = session->sendSlots[session->sendTail].packet + FC_HEADER_SIZE;
    const size_t n = std::fread(payload, 1, FC_FILE_DATA_MAX, file.localFile);
    int last = 0;
    if (n < FC_FILE_DATA_MAX) {
        file.endRead = 1;
        if (std::ferror(file.localFile) || !std::feof(file.localFile)) {
            // The peer is told, so that it drops what it holds.
            FCQ_Log("Read error: %s\r\n", file.fileName);
            session->lastFileResult = FC_FILE_ERROR_READ;
            CloseLocalFile(file);
            Defer(session, FC_PACKET_FILE_CLOSE, FC_FILE_ERROR_READ);
            file.state = FC_FILE_STATE_CLOSING;
            return 0;
        }
        if (n == 0) {
            FCQ_Log("Read nothing, Send EOF\r\n");
            Defer(session, FC_PACKET_FILE_CLOSE, 0);
            file.state = FC_FILE_STATE_CLOSING;
            CloseLocalFile(file);
            return 0;
        }
        last = 1;
    }
    file.bytesSent += static_cast<DWORD>(n);
    QueueTailSlot(session, FC_PACKET_FILE_DATA, static_cast<WORD>(n), last);
    file.activityTick = StoredTick();
    return static_cast<DWORD>(n);
}

void FCQ_OnFilePacket(FC_SESSION* session, BYTE* packet) {
    if (session == nullptr || packet == nullptr)
        return;
    FC_PACKET_HEADER header;
    std::memcpy(&header, packet, sizeof header);
    BYTE* payload = packet + FC_HEADER_SIZE;
    payload[header.len] = 0; // the session's copy has a spare byte after the payload
    const char* text = reinterpret_cast<const char*>(payload);
    FC_STATE_GUARD stateLock(session);
    FC_FILE_XFER& file = session->file;
    if (header.type == FC_PACKET_FILE_OPEN) {
        const bool busy = HasFileName(session);
        OnOpenRequest(session, text, header.len);
        if (!busy && HasFileName(session))
            file.openSeq = header.seq;
        return;
    }
    if (!HasFileName(session))
        return;
    switch (header.type) {
    case FC_PACKET_FILE_OPEN_ACK:
        if (file.state != FC_FILE_STATE_OPENING)
            break;
        FCQ_Log("Received FC_PACKET_FILE_OPEN_ACK\r\n");
        if (const int code = PayloadCode(payload, header.len); code >= 0) {
            file.state = FC_FILE_STATE_OPENED;
            file.activityTick = StoredTick();
            FCQ_PostNotify(session, FC_NOTIFY_FILE_OPENED);
        } else {
            session->lastFileResult = code;
            CloseLocalFile(file);
            FCQ_PostNotify(session, FC_NOTIFY_FILE_OPEN_FAILED);
            EndTransfer(session, code);
        }
        break;
    case FC_PACKET_FILE_CLOSE: {
        int code = static_cast<int>(std::strtol(text, nullptr, 10));
        FCQ_Log("Received FC_PACKET_FILE_CLOSE: code=%d\r\n", code);
        file.activityTick = StoredTick();
        if (file.localCopy != nullptr) { // a file fetched here: kept only when it came whole
            if (code >= 0 && file.result >= 0 && session->lastFileResult >= 0 && !KeepFetchedFile(file)) {
                FCQ_Log("Write error: %s\r\n", file.fileName);
                code = FC_FILE_ERROR_WRITE;
            }
            CloseLocalFile(file);
        }
        if (file.peerOpened && !file.closeStepDone) {
            const FileSteps steps = StepsOf(session);
            if (steps.close != nullptr)
                code = steps.close(steps.context, file.localFile, code, file.bytesWritten);
            file.closeStepDone = 1;
        }
        file.result = code;
        if (code < 0 || session->lastFileResult >= 0)
            session->lastFileResult = code;
        Defer(session, FC_PACKET_FILE_CLOSE_ACK, code);
        file.state = FC_FILE_STATE_CLOSING;
        break;
    }
    case FC_PACKET_FILE_CLOSE_ACK: {
        if (file.state != FC_FILE_STATE_CLOSING)
            break;
        LogClosed(file, " File Closed: OP=%u, size=%lu, name=%s\r\n");
        file.activityTick = StoredTick();
        const int code = PayloadCode(payload, header.len);
        // The peer could not keep the file: not a success.
        if (code < 0 && session->lastFileResult >= 0)
            session->lastFileResult = code;
        if (session->lastFileResult < 0)
            PostFailure(session);
        CloseLocalFile(file);
        FCQ_PostNotify(session, FC_NOTIFY_FILE_CLOSED);
        EndTransfer(session, code);
        break;
    }
    case FC_PACKET_FILE_DATA:
        if (file.state != FC_FILE_STATE_OPENED && file.state != FC_FILE_STATE_TRANSFERRING)
            break;
        file.activityTick = StoredTick();
        if (ReceivesData(file) && file.localFile != nullptr) {
            const size_t written = header.len == 0 ? 0 : std::fwrite(payload, 1, header.len, file.localFile);
            file.bytesWritten += static_cast<DWORD>(written);
            if (written < header.len) {
                file.result = FC_FILE_ERROR_WRITE;
                session->lastFileResult = FC_FILE_ERROR_WRITE;
                if (Defer(session, FC_PACKET_FILE_CLOSE, FC_FILE_ERROR_WRITE))
                    file.state = FC_FILE_STATE_CLOSING;
                break;
            }
        }
        file.state = FC_FILE_STATE_TRANSFERRING;
        break;
    default:
        break;
    }
}
