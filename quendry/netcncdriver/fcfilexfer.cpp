// The session's side of a file transfer: the record's life with the session. A transfer exists only
// while its file name is set; every step below does nothing without one.
#include "netcncdriver/fcfilexfer.h"

#include "common/ticksince.h"
#include "netcncdriver/flowcontrolqueue.h"

#include <cstring>

namespace {

bool HasFileName(const FC_SESSION* session) {
    return session != nullptr && session->file.fileName[0] != '\0';
}

} // namespace

bool FCQ_FileIsOpen(const FC_SESSION* session) {
    return HasFileName(session) && session->file.localFile != nullptr;
}

void FCQ_FileTouch(FC_SESSION* session) {
    if (FCQ_FileIsOpen(session))
        session->file.activityTick = StoredTick();
}

void FCQ_FileDrop(FC_SESSION* session) {
    if (session == nullptr)
        return;
    if (session->file.localFile != nullptr)
        std::fclose(session->file.localFile);
    std::memset(&session->file, 0, sizeof session->file);
}

void FCQ_FileOnLastAcked(FC_SESSION* session) {
    if (!HasFileName(session))
        return;
}

void FCQ_FileOnCancelError(FC_SESSION* session) {
    if (!HasFileName(session))
        return;
}

DWORD FCQ_PumpFile(FC_SESSION* session) {
    if (!HasFileName(session))
        return 0;
    return 0;
}

void FCQ_OnFilePacket(FC_SESSION* session, BYTE* packet) {
    if (!HasFileName(session) || packet == nullptr)
        return;
}
