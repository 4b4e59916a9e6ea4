// The source manager over SANE. One application at a time opens it (MSG_OPENDSM with its parent window)
// and one source at a time is open. The SANE devices are the sources, numbered from 1 in the order SANE
// lists them; the identity's product name is the device name (cut to fit), the manufacturer and family
// its vendor and model.
//
// Enabling a source scans one picture at once, keeps it, and posts the manager's event message to the
// parent: wParam 1 when a picture is ready, 2 when the scan gave none (the source then asks to be
// closed). The transfer hands that picture over once; after it nothing is pending.
#include "dibpack.h"
#include "twaindsm.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WPARAM kEventReady = 1;
constexpr WPARAM kEventCloseRequest = 2;
// The dialog is laid out from this width: the buttons start at 180 + 12 = 192 and end at 232,
// inside a dialog 240 wide.
constexpr int kDialogListWidth = 180;

// The full device name is kept beside the identity because sane_open and the saved default need
// it, while identity.ProductName may be a shortened copy.
struct Source {
    std::string name; // SANE device name
    TW_IDENTITY identity;
};

// A non-null handle means a source is open, and current is set and cleared together with it.
// ProcessEvent answers only while enabled is set; ImageInfo and NativeTransfer answer only while
// pending is set, which Enable does when ScanOne has filled the frame.
struct Manager {
    bool open = false;
    HWND parent = nullptr;
    std::vector<Source> sources;
    // the open source
    int current = -1; // index into sources
    SANE_Handle handle = nullptr;
    bool enabled = false;
    bool pending = false;
    twaindsm::ScanFrame frame;
};

Manager g_dsm;

// Registered on first use and then kept. Enable posts this number and ProcessEvent compares
// against it, so both must take it from here.
UINT EventMessage() {
    static const UINT message = RegisterWindowMessage(TWAINDSM_EVENT_NAME);
    return message;
}

// The array is passed by reference, so sizeof gives its full size. Zeroing it first and copying
// one byte less keeps the text terminated however long the name is; a null name gives an empty
// text.
void CopyName(TW_STR32& to, const char* from) {
    memset(to, 0, sizeof to);
    if (from)
        strncpy(to, from, sizeof to - 1);
}

void ListSources() {
    // Cleared before asking SANE, so a failed query leaves an empty list, which callers treat as
    // having no sources, rather than a stale one.
    g_dsm.sources.clear();
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return;
    for (int i = 0; devices[i]; ++i) {
        // SANE's list is valid only until the next sane_get_devices or sane_exit, so the strings
        // are copied.
        Source s{devices[i]->name ? devices[i]->name : "", {}};
        // Ids start at 1 because FindSource reads 0 as "no id given". The id is the list position
        // plus one, so it holds only as long as SANE lists the devices in the same order.
        s.identity.Id = (TW_UINT32)(i + 1);
        s.identity.Version.MajorNum = 1;
        s.identity.ProtocolMajor = 1;
        s.identity.ProtocolMinor = 9;
        s.identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        CopyName(s.identity.Manufacturer, devices[i]->vendor);
        CopyName(s.identity.ProductFamily, devices[i]->model);
        CopyName(s.identity.ProductName, s.name.c_str());
        g_dsm.sources.push_back(s);
    }
}

// The source an identity names: by its id, else by its product name; -1 when none.
int FindSource(const TW_IDENTITY& id) {
    // One byte more than the field, so that strcmp finds an end even when the caller filled the
    // whole field without a terminator.
    char name[sizeof id.ProductName + 1] = {};
    memcpy(name, id.ProductName, sizeof id.ProductName);
    // Every id is tried before any name: an identity with id 2 and the first source's name gives
    // index 1, the second source.
    for (size_t i = 0; i < g_dsm.sources.size(); ++i)
        if (id.Id != 0 && g_dsm.sources[i].identity.Id == id.Id)
            return (int)i;
    for (size_t i = 0; i < g_dsm.sources.size(); ++i)
        if (name[0] && strcmp(g_dsm.sources[i].identity.ProductName, name) == 0)
            return (int)i;
    return -1;
}

// The last source chosen, else the first one; -1 without sources.
int DefaultSource() {
    const CString chosen =
        winport::GetAppProfileString(TWAINDSM_PROFILE_SECTION, TWAINDSM_PROFILE_DEFAULT, "");
    // The full device name is compared, as UserSelect saves it. A saved device that is no longer
    // listed falls through to the first source.
    for (size_t i = 0; i < g_dsm.sources.size(); ++i)
        if (g_dsm.sources[i].name == (const char*)chosen)
            return (int)i;
    return g_dsm.sources.empty() ? -1 : 0;
}

// ---- options of the open device

int FindOption(const char* name, const SANE_Option_Descriptor** desc) {
    // Option 0 of a SANE device holds the number of its options, itself included, so the search
    // starts at 1. Options are looked up afresh for each call because setting one, such as the
    // mode, can make others active or inactive; an inactive or read-only option counts as missing.
    SANE_Int count = 0;
    if (sane_control_option(g_dsm.handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(g_dsm.handle, i);
        if (d && d->name && strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
            SANE_OPTION_IS_SETTABLE(d->cap)) {
            *desc = d;
            return i;
        }
    }
    return -1;
}

bool SetNumber(const char* name, double value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int option = FindOption(name, &d);
    // Only options of exactly one word are accepted: SANE reads d->size bytes from the address
    // given, and a longer array option would run past the single word below.
    if (option < 0 || d->size != (SANE_Int)sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    // A half up for an integer option, the fixed point's 16 bits of fraction truncated as SANE_FIX does; a
    // value the word cannot hold is not set.
    if (d->type == SANE_TYPE_INT) {
        // 150.5 becomes 151 for an integer option.
        if (!WholeFits<SANE_Word>(value + 0.5, WHOLE_TRUNCATE, word))
            return false;
    } else if (d->type == SANE_TYPE_FIXED) {
        // 150.5 becomes 150.5 * 65536 = 9863168. A value of 32768 would need 2^31, one more than a
        // signed 32-bit word holds, and is refused.
        if (!WholeFits<SANE_Word>(value * (1 << SANE_FIXED_SCALE_SHIFT), WHOLE_TRUNCATE, word))
            return false;
    } else {
        return false;
    }
    return sane_control_option(g_dsm.handle, option, SANE_ACTION_SET_VALUE, &word, nullptr) ==
           SANE_STATUS_GOOD;
}

// Reads a one-word option and gives the fallback when it is missing, inactive, of another size or
// unreadable. A fixed-point word of 9830400 comes back as 150.0; a word of any other type is taken
// as a whole number.
double GetNumber(const char* name, double otherwise) {
    const SANE_Option_Descriptor* d = nullptr;
    const int option = FindOption(name, &d);
    SANE_Word word = 0;
    if (option < 0 || d->size != (SANE_Int)sizeof(SANE_Word) ||
        sane_control_option(g_dsm.handle, option, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return otherwise;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : (double)word;
}

// Sets a text option to the first of the wanted values that the device lists.
bool SetText(const char* name, std::initializer_list<const char*> wanted) {
    const SANE_Option_Descriptor* d = nullptr;
    const int option = FindOption(name, &d);
    if (option < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    // The wanted values form the outer loop, so their order decides and not the order of the
    // device's list. Case is ignored in the comparison, but the device is sent its own spelling.
    for (const char* want : wanted)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            if (strcasecmp(*s, want) == 0 && (SANE_Int)strlen(*s) < d->size) {
                // SANE takes a string option as a buffer of d->size bytes, so the whole size is
                // allocated and zeroed; the length test above leaves room for the terminator.
                std::vector<char> value((size_t)d->size, 0);
                strcpy(value.data(), *s);
                return sane_control_option(g_dsm.handle, option, SANE_ACTION_SET_VALUE, value.data(),
                                           nullptr) == SANE_STATUS_GOOD;
            }
    return false;
}

TW_UINT16 SetCapability(const TW_CAPABILITY* cap) {
    if (!cap || cap->ConType != TWON_ONEVALUE || !cap->hContainer)
        return TWRC_FAILURE;
    TW_ONEVALUE one{};
    // The size is checked before the copy, so a block too small for a one-value container is
    // refused instead of read past its end.
    if (GlobalSize(cap->hContainer) < sizeof one)
        return TWRC_FAILURE;
    const void* p = GlobalLock(cap->hContainer);
    if (!p)
        return TWRC_FAILURE;
    memcpy(&one, p, sizeof one);
    // The container is unlocked before any device call, since the work below uses only the local
    // copy.
    GlobalUnlock(cap->hContainer);
    bool done = false;
    switch (cap->Cap) {
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        TW_FIX32 fix{};
        // The item's 32 bits hold a fixed-point number, so they are copied as they are, not
        // converted. Whole 150 with Frac 32768 gives 150 + 0.5 = 150.5. Both axes set the same
        // SANE option, so the later request wins.
        memcpy(&fix, &one.Item, sizeof fix);
        done = SetNumber(SANE_NAME_SCAN_RESOLUTION, fix.Whole + fix.Frac / 65536.0);
        break;
    }
    case ICAP_BITDEPTH:
        done = SetNumber(SANE_NAME_BIT_DEPTH, (TW_UINT16)one.Item);
        break;
    case ICAP_PIXELTYPE:
        switch ((TW_UINT16)one.Item) {
        case TWPT_BW:
            // Devices without a line-art mode give one bit per pixel as grey at depth 1.
            done = SetText(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_LINEART}) ||
                   (SetText(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY}) &&
                    SetNumber(SANE_NAME_BIT_DEPTH, 1));
            break;
        case TWPT_GRAY:
            done = SetText(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY});
            break;
        case TWPT_RGB:
            done = SetText(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_COLOR});
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return done ? TWRC_SUCCESS : TWRC_FAILURE;
}

// ---- scanning

// Scans one picture into the manager's frame; false when the device gave none.
bool ScanOne() {
    // Emptied first, so a scan that fails at the start does not leave the previous picture behind.
    g_dsm.frame = twaindsm::ScanFrame{};
    if (sane_start(g_dsm.handle) != SANE_STATUS_GOOD) {
        sane_cancel(g_dsm.handle);
        return false;
    }
    // Asked after sane_start, because before it SANE gives only an estimate of the parameters.
    SANE_Parameters p{};
    // Devices that send red, green and blue as separate frames are refused, as one pass here must
    // yield the whole picture. The line size must be above zero because the line counts below
    // divide by it.
    if (sane_get_parameters(g_dsm.handle, &p) != SANE_STATUS_GOOD ||
        (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || p.bytes_per_line <= 0) {
        sane_cancel(g_dsm.handle);
        return false;
    }
    twaindsm::ScanFrame& f = g_dsm.frame;
    f.format = p.format == SANE_FRAME_RGB ? twaindsm::ScanFormat::Rgb : twaindsm::ScanFormat::Gray;
    f.depth = p.depth;
    f.width = p.pixels_per_line;
    f.bytesPerLine = p.bytes_per_line;
    std::vector<BYTE>& data = f.data;
    std::vector<BYTE> buffer(32768);
    SANE_Status status = SANE_STATUS_GOOD;
    for (;;) {
        SANE_Int got = 0;
        // A read may return fewer bytes than asked for, so only the first `got` bytes are
        // appended. The loop leaves on any status but good, and end of file is the normal one.
        status = sane_read(g_dsm.handle, buffer.data(), (SANE_Int)buffer.size(), &got);
        if (status != SANE_STATUS_GOOD)
            break;
        data.insert(data.end(), buffer.begin(), buffer.begin() + got);
        // A scan that grows past the largest picture is stopped: it could never be handed over.
        const long long lines = (long long)(data.size() / (size_t)p.bytes_per_line);
        // Only complete lines count: at 300 bytes a line, 32768 bytes are 109 lines with 68 bytes
        // over. Checking while reading also bounds the memory used by a device that keeps sending.
        if (lines > 0 && !DibWithinLimits(f.width, lines, twaindsm::PictureBits(f))) {
            sane_cancel(g_dsm.handle);
            f = twaindsm::ScanFrame{};
            return false;
        }
    }
    // SANE wants sane_cancel after a completed scan too; without it the next sane_start on this
    // handle may be refused.
    sane_cancel(g_dsm.handle);
    if (status != SANE_STATUS_EOF)
        return false;
    // The division drops an incomplete last line, so PackFrame finds data for each line counted.
    f.lines = (int)(data.size() / (size_t)p.bytes_per_line); // also for devices that do not know it before
    // A half up; a resolution the device answers past an int (or not a number) is unknown (0).
    if (!WholeFits<int>(GetNumber(SANE_NAME_SCAN_RESOLUTION, 0) + 0.5, WHOLE_TRUNCATE, f.dpi))
        f.dpi = 0;
    return f.lines > 0;
}

TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
    // Answers only between a scan that gave a picture and the end of its transfer.
    if (!info || !g_dsm.pending)
        return TWRC_FAILURE;
    const twaindsm::ScanFrame& f = g_dsm.frame;
    const bool rgb = f.format == twaindsm::ScanFormat::Rgb;
    TW_IMAGEINFO out{};
    out.XResolution.Whole = out.YResolution.Whole = (TW_INT16)f.dpi;
    out.ImageWidth = f.width;
    out.ImageLength = f.lines;
    out.SamplesPerPixel = rgb ? 3 : 1;
    const TW_INT16 bits = f.depth == 1 ? 1 : 8; // what the transfer hands over
    for (int i = 0; i < out.SamplesPerPixel; ++i)
        out.BitsPerSample[i] = bits;
    // Matches what PackFrame produces: a 16-bit colour scan is reported as 3 samples of 8 bits, 24
    // bits a pixel.
    out.BitsPerPixel = (TW_INT16)(bits * out.SamplesPerPixel);
    out.Planar = 0;
    out.PixelType = rgb ? TWPT_RGB : f.depth == 1 ? TWPT_BW : TWPT_GRAY;
    out.Compression = TWCP_NONE;
    memcpy(info, &out, sizeof out);
    return TWRC_SUCCESS;
}

TW_UINT16 NativeTransfer(HGLOBAL* picture) {
    if (!picture || !g_dsm.pending)
        return TWRC_FAILURE;
    // Packed anew from the kept frame on each request; an empty result means the frame cannot be
    // packed, and the caller's handle is left untouched.
    const std::vector<BYTE> dib = twaindsm::PackFrame(g_dsm.frame);
    if (dib.empty())
        return TWRC_CANCEL;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        // The lock failed although the block exists, so it is freed here; nobody else has its
        // handle yet.
        if (h)
            GlobalFree(h);
        return TWRC_FAILURE;
    }
    memcpy(p, dib.data(), dib.size());
    GlobalUnlock(h);
    *picture = h;
    // From here the memory belongs to the application, which has to free it.
    return TWRC_XFERDONE;
}

// ---- the selection dialog

class CSourceSelectDlg : public CDialog {
public:
    CSourceSelectDlg(int selected, CWnd* parent)
        : CDialog(IDD_TWAINDSM_SELECT, parent), m_selected(selected) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_TWAINDSM_SOURCES));
        // Added in the order of g_dsm.sources, so a list index is also an index into the sources.
        for (const Source& s : g_dsm.sources)
            list->AddString(s.identity.ProductName);
        list->SetCurSel(m_selected);
        return TRUE;
    }
    void OnOK() override {
        // Read before the base class ends the dialog, while the list box still exists. UserSelect
        // takes m_selected after DoModal returns.
        m_selected = static_cast<CListBox*>(GetDlgItem(IDC_TWAINDSM_SOURCES))->GetCurSel();
        CDialog::OnOK();
    }
    int m_selected;
};

void RegisterSelectDialog() {
    // The static's initialiser runs once per process, so later selections do not register the
    // template again.
    static const bool registered = [] {
        winport::DialogTemplate t;
        t.id = IDD_TWAINDSM_SELECT;
        t.caption = "Select Source";
        t.cx = kDialogListWidth + 60;
        t.cy = 110;
        // The list box has no LBS_SORT style: sorting would break the match between its indexes
        // and the source indexes.
        t.items = {
            {IDC_TWAINDSM_SOURCES, "ListBox", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 7,
             kDialogListWidth, 96},
            {IDOK, "Button", "Select", BS_DEFPUSHBUTTON | WS_TABSTOP, kDialogListWidth + 12, 7, 40, 14},
            {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kDialogListWidth + 12, 25, 40, 14}};
        winport::RegisterDialogTemplate(t);
        return true;
    }();
    (void)registered;
}

TW_UINT16 UserSelect(TW_IDENTITY* id) {
    if (!id)
        return TWRC_FAILURE;
    ListSources();
    if (g_dsm.sources.empty())
        return TWRC_FAILURE;
    // The source in the caller's identity is preselected, else the default. The list is not empty
    // here, so the index is valid either way.
    int selected = FindSource(*id);
    if (selected < 0)
        selected = DefaultSource();
    RegisterSelectDialog();
    CSourceSelectDlg dlg(selected, CWnd::FromHandle(g_dsm.parent));
    // Pressing Select with nothing selected gives index -1 and counts as a cancel. The caller's
    // identity stays unchanged on every path that does not succeed.
    if (dlg.DoModal() != IDOK || dlg.m_selected < 0 || dlg.m_selected >= (int)g_dsm.sources.size())
        return TWRC_CANCEL;
    const Source& chosen = g_dsm.sources[(size_t)dlg.m_selected];
    if (!winport::WriteAppProfileString(TWAINDSM_PROFILE_SECTION, TWAINDSM_PROFILE_DEFAULT,
                                        chosen.name.c_str())) {
        // The source chosen is used now; the user learns it will not be the default the next time.
        CString message;
        message.Format("The scanner chosen could not be saved as the default in %s. It is used this time.",
                       (LPCTSTR)winport::GetAppProfileFile());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    memcpy(id, &chosen.identity, sizeof *id);
    return TWRC_SUCCESS;
}

// ---- the requests

void CloseSource() {
    // Returns the manager to having no source, dropping the scanned picture as well. It does
    // nothing harmful when no source is open, which MSG_CLOSEDSM relies on.
    if (g_dsm.handle)
        sane_close(g_dsm.handle);
    g_dsm.handle = nullptr;
    g_dsm.current = -1;
    g_dsm.enabled = false;
    g_dsm.pending = false;
    g_dsm.frame = twaindsm::ScanFrame{};
}

TW_UINT16 OpenSource(TW_IDENTITY* id) {
    if (!id || g_dsm.handle)
        return TWRC_FAILURE;
    ListSources();
    // An identity with neither id nor name asks for the default source. One that names an unknown
    // source fails instead of falling back to the default.
    int index = id->Id != 0 || id->ProductName[0] ? FindSource(*id) : DefaultSource();
    if (index < 0)
        return TWRC_FAILURE;
    SANE_Handle handle = nullptr;
    if (sane_open(g_dsm.sources[(size_t)index].name.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
        return TWRC_FAILURE;
    // Recorded only after sane_open succeeded, so a failed opening leaves the manager with no
    // source and another can be tried.
    g_dsm.handle = handle;
    g_dsm.current = index;
    // The application gets the full identity back; its id is what IsOpenSource compares on later
    // requests.
    memcpy(id, &g_dsm.sources[(size_t)index].identity, sizeof *id);
    return TWRC_SUCCESS;
}

// Only the id is compared, so a destination with the right product name but an id of 0 is not
// recognised.
bool IsOpenSource(const TW_IDENTITY* dest) {
    return dest && g_dsm.handle && g_dsm.current >= 0 &&
           dest->Id == g_dsm.sources[(size_t)g_dsm.current].identity.Id;
}

TW_UINT16 ProcessEvent(TW_EVENT* event) {
    if (!event)
        return TWRC_FAILURE;
    TW_EVENT e{};
    memcpy(&e, event, sizeof e);
    const MSG* msg = static_cast<const MSG*>(e.pEvent);
    // Set for every event, so an application that looks only at TWMessage sees MSG_NULL for
    // messages that are not the source's.
    e.TWMessage = MSG_NULL;
    TW_UINT16 rc = TWRC_NOTDSEVENT;
    // Once the source is disabled, a manager message still in the queue is no longer reported as a
    // source event.
    if (msg && msg->message == EventMessage() && g_dsm.enabled) {
        e.TWMessage = msg->wParam == kEventReady ? MSG_XFERREADY : MSG_CLOSEDSREQ;
        rc = TWRC_DSEVENT;
    }
    memcpy(event, &e, sizeof e);
    return rc;
}

TW_UINT16 Enable(const TW_USERINTERFACE* ui) {
    if (!ui || g_dsm.enabled)
        return TWRC_FAILURE;
    TW_USERINTERFACE u{};
    memcpy(&u, ui, sizeof u);
    // The window in the request comes first, then the one given at MSG_OPENDSM. It is checked
    // before scanning because the result is announced only through a message to it.
    HWND parent = static_cast<HWND>(u.hParent) ? static_cast<HWND>(u.hParent) : g_dsm.parent;
    if (!parent || !IsWindow(parent))
        return TWRC_FAILURE;
    g_dsm.enabled = true;
    // The whole scan runs inside this call, so the picture is ready, or known to be missing,
    // before the application gets its answer.
    g_dsm.pending = ScanOne();
    // Posted rather than sent, so the application meets the event in its message loop after this
    // request has returned. A scan without a picture still answers success here; the event carries
    // the outcome.
    PostMessage(parent, EventMessage(), g_dsm.pending ? kEventReady : kEventCloseRequest, 0);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceRequest(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (dg == DG_CONTROL && dat == DAT_CAPABILITY && msg == MSG_SET)
        return SetCapability(static_cast<const TW_CAPABILITY*>(data));
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
        return Enable(static_cast<const TW_USERINTERFACE*>(data));
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS) {
        g_dsm.enabled = false;
        return TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return ProcessEvent(static_cast<TW_EVENT*>(data));
    if (dg == DG_IMAGE && dat == DAT_IMAGEINFO && msg == MSG_GET)
        return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET)
        return NativeTransfer(static_cast<HGLOBAL*>(data));
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER) {
        // From here ImageInfo and NativeTransfer refuse until another Enable brings a picture.
        g_dsm.pending = false;
        // The zeroed structure tells the application that no further pictures wait, as each
        // enabling scans just one.
        TW_PENDINGXFERS px{};
        if (data)
            memcpy(data, &px, sizeof px);
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

TW_UINT16 ManagerRequest(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
        if (g_dsm.open)
            return TWRC_FAILURE;
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return TWRC_FAILURE;
        // The data points to a window handle, not to the window itself. Without it no parent is
        // kept, and Enable then needs one in its own request.
        g_dsm.parent = data ? *static_cast<HWND*>(data) : nullptr;
        // Set only after sane_init succeeded, so a failed opening can be tried again.
        g_dsm.open = true;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
        // The source is closed before sane_exit, after which its handle would no longer be valid.
        CloseSource();
        g_dsm.sources.clear();
        sane_exit();
        g_dsm.open = false;
        g_dsm.parent = nullptr;
        return TWRC_SUCCESS;
    }
    if (dat != DAT_IDENTITY || !data)
        return TWRC_FAILURE;
    auto* id = static_cast<TW_IDENTITY*>(data);
    switch (msg) {
    case MSG_GETDEFAULT: {
        ListSources();
        const int index = DefaultSource();
        if (index < 0)
            return TWRC_FAILURE;
        memcpy(id, &g_dsm.sources[(size_t)index].identity, sizeof *id);
        return TWRC_SUCCESS;
    }
    case MSG_USERSELECT:
        return UserSelect(id);
    case MSG_OPENDS:
        return OpenSource(id);
    case MSG_CLOSEDS:
        // Closing is a manager request with the source in the data, so DSM_Entry has not checked
        // the source; an identity other than the open one is refused here.
        if (!IsOpenSource(id))
            return TWRC_FAILURE;
        CloseSource();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

} // namespace

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                               TW_UINT16 MSG, TW_MEMREF pData) {
    if (!pOrigin)
        return TWRC_FAILURE;
    // Until MSG_OPENDSM has succeeded it is the only request let through, so the code below can
    // count on SANE being initialised.
    if (!g_dsm.open && !(DG == DG_CONTROL && DAT == DAT_PARENT && MSG == MSG_OPENDSM))
        return TWRC_FAILURE;
    // The destination decides the route: with one, the request is for the open source and must
    // carry its id; without one, it is for the manager, which takes control requests only.
    if (pDest)
        return IsOpenSource(pDest) ? SourceRequest(DG, DAT, MSG, pData) : TWRC_FAILURE;
    if (DG != DG_CONTROL)
        return TWRC_FAILURE;
    return ManagerRequest(DAT, MSG, pData);
}
