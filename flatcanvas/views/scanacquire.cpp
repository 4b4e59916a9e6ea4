// Scanner acquisition. States: closed -> manager open (DCOpenDSM) -> source open (DCOpenDS) -> enabled
// (DCEnableDS: the source scans and sends events) -> after the last transfer, or when the source asks to
// close, everything is disabled and closed again (DCCloseAll). A failed close leaves its flag set.
//
// The manager is the library named by string 24 of the resource library, loaded from the program folder
// only. After a source opens, 300 dots per inch, one bit per pixel and black and white are asked for
// through capabilities; whether the source can do so is not looked at.
#include "scanacquire.h"
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"

#include <cstring>

namespace {

// Runs TWAIN scanning sessions through a source manager library loaded at run time, with the whole
// session held in g_scan. DCSetAppIdentity comes first, because opening the manager passes on the
// identity and parent window. DCAcquire then opens and enables, after which control returns to the
// message loop. ProcessDCMessage offers each message to the source and reacts to its answer by
// fetching pictures or closing down. Calls to the library go through CallManager, which fails
// cleanly while no entry point is loaded.
constexpr int kManagerNameSize = 160;
constexpr TW_INT16 kScanDpi = 300;
constexpr TW_UINT16 kScanBitDepth = 1;

// While managerOpen is set, manager and entry are valid. The source identity is the address of
// every call to the source, so it must not change while a source is open.
struct ScanState {
    TW_IDENTITY app{};
    HWND parent = nullptr;
    TW_IDENTITY source{};
    HMODULE manager = nullptr;
    DSMENTRYPROC entry = nullptr;
    int managerOpen = 0;
    int sourceOpen = 0;
    int sourceEnabled = 0;
};

ScanState g_scan;

// A null dest addresses the manager itself, any other the given source.
TW_UINT16 CallManager(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (!g_scan.entry)
        return TWRC_FAILURE;
    return g_scan.entry(&g_scan.app, dest, dg, dat, msg, data);
}

TW_UINT16 CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return CallManager(&g_scan.source, dg, dat, msg, data);
}

// Sets one capability of the open source to a single value; the answer is not used.
void SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item) {
    HGLOBAL container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!container)
        return;
    if (auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(container))) {
        value->ItemType = itemType;
        value->Item = item;
        // Unlocked before the call so that the source can lock the block itself. In a MSG_SET the
        // container remains the caller's, hence the GlobalFree on every path.
        GlobalUnlock(container);
        TW_CAPABILITY capability{};
        capability.Cap = cap;
        capability.ConType = TWON_ONEVALUE;
        capability.hContainer = container;
        CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    }
    GlobalFree(container);
}

void AskForBlackAndWhite() {
    // A TW_FIX32 is a 16-bit whole part and a 16-bit fraction, and a one-value container holds it
    // as raw bits. The bytes are therefore copied, here whole part 300 and fraction 0, rather than
    // converted as a number.
    TW_FIX32 dpi{kScanDpi, 0};
    TW_UINT32 dpiItem = 0;
    memcpy(&dpiItem, &dpi, sizeof dpi);
    SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, dpiItem);
    SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, dpiItem);
    SetOneValue(ICAP_BITDEPTH, TWTY_UINT16, kScanBitDepth);
    SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW);
}

TW_USERINTERFACE UserInterface(TW_BOOL show) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = show;
    ui.ModalUI = 0;
    ui.hParent = g_scan.parent;
    return ui;
}

} // namespace

void DCSetAppIdentity(const TW_IDENTITY* identity, HWND hWnd) {
    // A null identity keeps the one already registered, while the parent window is replaced in
    // every case.
    if (identity)
        memcpy(&g_scan.app, identity, sizeof g_scan.app);
    g_scan.parent = hWnd;
}

// Returns 1 when the manager is open, including when it already was, and 0 after any failure, with
// the library released again.
int DCOpenDSM() {
    if (g_scan.managerOpen)
        return 1;
    char name[kManagerNameSize] = {};
    LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_TWAIN_DSM_NAME, name, kManagerNameSize);
    // Without a name the path would be just the folder, so this counts as failure.
    if (!name[0])
        return 0;
    const CString path = winport::GetProgramFolder() + name;
    HMODULE manager = LoadLibrary(path);
    if (!manager)
        return 0;
    auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
    if (!entry) {
        FreeLibrary(manager);
        return 0;
    }
    // Stored before the open call because CallManager goes through g_scan.entry; a refused open
    // takes both back.
    g_scan.manager = manager;
    g_scan.entry = entry;
    HWND parent = g_scan.parent;
    if (CallManager(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS) {
        g_scan.managerOpen = 1;
    } else {
        g_scan.entry = nullptr;
        g_scan.manager = nullptr;
        FreeLibrary(manager);
    }
    return g_scan.managerOpen;
}

// Returns the flag after the attempt, so 0 means closed. After a refused close the library stays
// loaded and the entry point usable, and the call can be repeated.
int DCCloseDSM() {
    if (g_scan.managerOpen) {
        HWND parent = g_scan.parent;
        if (CallManager(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS) {
            g_scan.managerOpen = 0;
            g_scan.entry = nullptr;
            FreeLibrary(g_scan.manager);
            g_scan.manager = nullptr;
        }
    }
    return g_scan.managerOpen;
}

BOOL DCIsDSMOpen() {
    return g_scan.managerOpen;
}

int DCOpenDS() {
    if (g_scan.sourceOpen)
        return 1;
    // A cleared identity names no particular source, so the manager opens its default one. Picking
    // a source in the manager's dialog makes it that default, which is how a choice from
    // DCSelectDS takes effect here.
    memset(&g_scan.source, 0, sizeof g_scan.source);
    if (CallManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_scan.source) != TWRC_SUCCESS)
        return 0;
    g_scan.sourceOpen = 1;
    // Capabilities are set between opening and enabling, the state in which TWAIN lets an
    // application negotiate them.
    AskForBlackAndWhite();
    return 1;
}

void DCCloseDS() {
    if (!g_scan.sourceOpen)
        return;
    if (CallManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_scan.source) == TWRC_SUCCESS) {
        g_scan.sourceOpen = 0;
        g_scan.sourceEnabled = 0;
    }
}

// The flag is set before the call and stays set if the source refuses, until DCCloseDS clears it;
// DCAcquire makes that call. The 1 asks the source to show its own dialog.
int DCEnableDS() {
    if (!g_scan.sourceOpen)
        return 0;
    g_scan.sourceEnabled = 1;
    TW_USERINTERFACE ui = UserInterface(1);
    return CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS ? 1 : 0;
}

// Leaves sourceEnabled alone; a successful DCCloseDS clears it.
void DCDisableDS() {
    if (!g_scan.sourceOpen)
        return;
    TW_USERINTERFACE ui = UserInterface(0);
    CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

int DCIsDSOpen() {
    return g_scan.sourceOpen;
}
int DCIsDSEnabled() {
    return g_scan.sourceEnabled;
}
void DCSetDSEnabled(int enabled) {
    g_scan.sourceEnabled = enabled ? 1 : 0;
}

// Needs an open manager. The default source is fetched first so that the dialog starts from it;
// when the user cancels, the stored identity stays as it was. Success overwrites that identity, so
// call this only while no source is open.
TW_UINT16 DCSelectDS() {
    TW_IDENTITY chosen{};
    CallManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
    const TW_UINT16 rc = CallManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
    if (rc == TWRC_SUCCESS)
        memcpy(&g_scan.source, &chosen, sizeof g_scan.source);
    return rc;
}

// Goes in the reverse order of opening, as TWAIN requires. Each step does nothing when its part is
// not open, so this may be called from any state.
void DCCloseAll() {
    DCDisableDS();
    DCCloseDS();
    DCCloseDSM();
}

void DCAcquire() {
    if (!DCOpenDSM())
        return;
    DCOpenDS();
    // After a refused enable only the source is closed; the manager stays open and the next
    // DCAcquire reuses it.
    if (g_scan.sourceOpen && !DCEnableDS())
        DCCloseDS();
}

BOOL ProcessDCMessage(MSG* pMsg, HWND hWnd) {
    if (!g_scan.managerOpen || !g_scan.sourceOpen)
        return FALSE;
    TW_EVENT event{};
    event.pEvent = pMsg;
    event.TWMessage = MSG_NULL;
    // The result is kept because the reactions below may close the whole session. TRUE tells the
    // host that the source consumed the message, so it should not be dispatched further.
    const TW_UINT16 rc = CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    const TW_UINT16 answer = event.TWMessage;
    if (answer == MSG_XFERREADY)
        DCTransferImage(hWnd);
    else if (answer == MSG_CLOSEDSREQ)
        DCCloseAll();
    return rc == TWRC_DSEVENT;
}

void DCTransferImage(HWND hWnd) {
    TW_IMAGEINFO info{};
    if (CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        return;
    for (;;) {
        // Each pass fetches one picture, and MSG_ENDXFER must follow it before the next. With
        // three sheets the pending count reads 2, 1, 0, so three pictures are sent and then
        // everything closes. A failed call counts as 0, which ends the loop.
        DCNativeTransfer(hWnd);
        TW_PENDINGXFERS pending{};
        if (CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
            pending.Count = 0;
        if (pending.Count == 0) {
            DCCloseAll();
            return;
        }
    }
}

void DCNativeTransfer(HWND hWnd) {
    HGLOBAL picture = nullptr;
    const TW_UINT16 rc = CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
    // A cancelled or failed transfer still notifies the window, with 0. SendMessage returns only
    // after the receiver has handled the picture, so pictures arrive one at a time and in order.
    const WPARAM handle = rc == TWRC_XFERDONE && picture ? reinterpret_cast<WPARAM>(picture) : 0;
    SendMessage(hWnd, WM_SCANIMAGEREADY, handle, 0);
}
