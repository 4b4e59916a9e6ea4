// A source manager for the tests, scripted by the test: how many pictures are pending, which transfer is
// cancelled, what a source event means, whether enabling fails. It logs every request it receives.
#include "twain.h"

#include <cstring>
#include <string>

// Answers an application's TWAIN requests from a fixed script and keeps a comma-separated log of
// those it recognises. ScriptDsmSetup fills one global state, DSM_Entry reads it and moves its
// flags, transfer count and log on, and ScriptDsmLog hands the log back. Setup comes before a
// scenario, because it wipes all of that state.
#define SCRIPTDSM_API extern "C" __attribute__((visibility("default")))

namespace {

struct Script {
    int pictures = 1;
    // Counted from 0; -1 matches no transfer, so none is cancelled.
    int cancelAt = -1; // index of the transfer that is cancelled
    TW_UINT16 event = MSG_XFERREADY;
    bool failEnable = false;
    int transferred = 0;
    bool managerOpen = false;
    bool sourceOpen = false;
    std::string log;
};

Script g_script;

void Log(const char* what) {
    if (!g_script.log.empty())
        g_script.log += ",";
    g_script.log += what;
}

// The same number that SourceEvent in scan_test.cpp puts in its message; other messages are
// answered as not the source's.
constexpr UINT kSourceEvent = WM_USER + 77;
constexpr TW_UINT32 kSourceId = 7;

} // namespace

SCRIPTDSM_API void ScriptDsmSetup(int pictures, int cancelAt, TW_UINT16 event, int failEnable) {
    // Replacing the whole struct also resets the transfer count, the open flags and the log.
    g_script = Script{};
    g_script.pictures = pictures;
    g_script.cancelAt = cancelAt;
    g_script.event = event;
    g_script.failEnable = failEnable != 0;
}

// The pointer leads into the live log, so a caller copies the text before the next request or
// setup changes it.
SCRIPTDSM_API const char* ScriptDsmLog() {
    return g_script.log.c_str();
}

SCRIPTDSM_API TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                  TW_UINT16 message, TW_MEMREF pData) {
    if (DG == DG_CONTROL && DAT == DAT_PARENT && message == MSG_OPENDSM) {
        Log("OPENDSM");
        g_script.managerOpen = true;
        return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_PARENT && message == MSG_CLOSEDSM) {
        Log("CLOSEDSM");
        g_script.managerOpen = false;
        return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY) {
        auto* id = static_cast<TW_IDENTITY*>(pData);
        switch (message) {
        case MSG_OPENDS:
            // A blank identity logs plain OPENDS; one that arrives with a name or an id shows up
            // as "OPENDS named".
            Log(id->ProductName[0] || id->Id ? "OPENDS named" : "OPENDS");
            id->Id = kSourceId;
            strcpy(id->ProductName, "scripted");
            g_script.sourceOpen = true;
            return TWRC_SUCCESS;
        case MSG_CLOSEDS:
            Log("CLOSEDS");
            g_script.sourceOpen = false;
            return TWRC_SUCCESS;
        case MSG_GETDEFAULT:
            Log("GETDEFAULT");
            memset(id, 0, sizeof *id);
            id->Id = kSourceId;
            strcpy(id->ProductName, "scripted");
            return TWRC_SUCCESS;
        case MSG_USERSELECT:
            Log("USERSELECT");
            strcpy(id->ProductName, "chosen");
            return TWRC_SUCCESS;
        default:
            return TWRC_FAILURE;
        }
    }
    // Requests below need the open source's id, which MSG_OPENDS handed out; others fail without a
    // log entry.
    if (!pDest || pDest->Id != kSourceId || !g_script.sourceOpen)
        return TWRC_FAILURE;
    if (DG == DG_CONTROL && DAT == DAT_CAPABILITY && message == MSG_SET) {
        const auto* cap = static_cast<const TW_CAPABILITY*>(pData);
        TW_ONEVALUE one{};
        memcpy(&one, GlobalLock(cap->hContainer), sizeof one);
        GlobalUnlock(cap->hContainer);
        Log(("CAP " + std::to_string(cap->Cap) + "=" + std::to_string(one.Item)).c_str());
        return TWRC_FAILURE; // the glue does not look at the answer
    }
    if (DG == DG_CONTROL && DAT == DAT_USERINTERFACE) {
        TW_USERINTERFACE ui{};
        memcpy(&ui, pData, sizeof ui);
        Log(message == MSG_ENABLEDS ? (ui.ShowUI ? "ENABLEDS ui" : "ENABLEDS") : "DISABLEDS");
        // The refusal comes after logging, so a failed enable still leaves its ENABLEDS entry.
        if (message == MSG_ENABLEDS && g_script.failEnable)
            return TWRC_FAILURE;
        return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_EVENT && message == MSG_PROCESSEVENT) {
        Log("PROCESSEVENT");
        TW_EVENT ev{};
        memcpy(&ev, pData, sizeof ev);
        const MSG* msg = static_cast<const MSG*>(ev.pEvent);
        const bool ours = msg && msg->message == kSourceEvent;
        ev.TWMessage = ours ? g_script.event : (TW_UINT16)MSG_NULL;
        memcpy(pData, &ev, sizeof ev);
        return ours ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
    }
    if (DG == DG_IMAGE && DAT == DAT_IMAGEINFO && message == MSG_GET) {
        Log("IMAGEINFO");
        return TWRC_SUCCESS;
    }
    if (DG == DG_IMAGE && DAT == DAT_IMAGENATIVEXFER && message == MSG_GET) {
        Log("NATIVEXFER");
        // The count goes up for a cancelled transfer too: with one picture and cancelAt 0, the
        // first call cancels and ENDXFER then reports 1 - 1 = 0 pending.
        if (g_script.transferred++ == g_script.cancelAt)
            return TWRC_CANCEL;
        // The 16 bytes are left unset, as only the handle matters here; the receiver has to free
        // it.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
        *static_cast<HGLOBAL*>(pData) = h;
        return TWRC_XFERDONE;
    }
    if (DG == DG_CONTROL && DAT == DAT_PENDINGXFERS && message == MSG_ENDXFER) {
        Log("ENDXFER");
        TW_PENDINGXFERS px{};
        // For two pictures this gives 1 after the first transfer and 0 after the second.
        px.Count = (TW_UINT16)(g_script.pictures - g_script.transferred);
        memcpy(pData, &px, sizeof px);
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}
