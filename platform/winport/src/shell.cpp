// Tray icons and common dialogs.
#include "winport/shell.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"
#include "winport/wnd.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Every read and write of g_tray takes this lock, and ClickTrayIcon lets it go before it sends a
// message.
std::mutex g_trayLock;
// One record for each pair of window and id: NIM_ADD refuses a pair that is already here.
std::vector<winport::user::TrayIconRecord> g_tray;

// Both kinds of slash end a folder part, so "C:\a/b.txt" gives "b.txt". A path that ends in a
// slash gives an empty name.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The switch leaves it on the record to fill, new for NIM_ADD or found for NIM_MODIFY, and both
// then share the copying below. The other messages return from inside the switch.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA d) {
    if (!d)
        return FALSE;
    std::lock_guard<std::mutex> g(g_trayLock);
    auto it = std::find_if(g_tray.begin(), g_tray.end(), [&](auto& r) { return r.hwnd == d->hWnd && r.id == d->uID; });
    switch (dwMessage) {
    case NIM_ADD:
        if (it != g_tray.end())
            return FALSE;
        g_tray.push_back({d->hWnd, d->uID, 0, nullptr, ""});
        // push_back may move the records, and the old iterator was the end, so it is taken anew.
        it = g_tray.end() - 1;
        break;
    case NIM_MODIFY:
        if (it == g_tray.end())
            return FALSE;
        break;
    case NIM_DELETE:
        if (it == g_tray.end())
            return FALSE;
        g_tray.erase(it);
        return TRUE;
    default:
        // Other messages change nothing; the result only tells whether the icon is known.
        return it != g_tray.end();
    }
    // Only the fields named in uFlags are copied. A modify with NIF_TIP alone keeps the icon and
    // the callback message.
    if (d->uFlags & NIF_MESSAGE)
        it->callbackMessage = d->uCallbackMessage;
    if (d->uFlags & NIF_ICON)
        it->icon = d->hIcon;
    // A tip that fills szTip has no closing zero, so the length is bounded by the array.
    if (d->uFlags & NIF_TIP)
        it->tip = std::string(d->szTip, strnlen(d->szTip, sizeof d->szTip));
    return TRUE;
}

// Returns a copy, so the caller can walk it without the lock while icons come and go.
std::vector<winport::user::TrayIconRecord> winport::user::TrayIcons() {
    std::lock_guard<std::mutex> g(g_trayLock);
    return g_tray;
}

// Delivers the click as the icon's callback message, with the id in wParam and the mouse message
// in lParam. An unknown icon, or one that never set a callback message, gives 0.
LRESULT winport::user::ClickTrayIcon(HWND hwnd, UINT id, UINT mouseMessage) {
    UINT callback = 0;
    {
        // The lock ends with this block. The window may call Shell_NotifyIcon while it handles the
        // message, and g_trayLock cannot be taken twice by one thread.
        std::lock_guard<std::mutex> g(g_trayLock);
        auto it = std::find_if(g_tray.begin(), g_tray.end(), [&](auto& r) { return r.hwnd == hwnd && r.id == id; });
        if (it == g_tray.end() || !it->callbackMessage)
            return 0;
        callback = it->callbackMessage;
    }
    return ::SendMessage(hwnd, callback, id, (LPARAM)mouseMessage);
}

// ---- file dialog

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)
IMPLEMENT_DYNAMIC(CFolderPickerDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog) {
    m_pParentWnd = pParentWnd;
    // m_ofn.lpstrFile will point into this buffer, so it must keep its size and place. It starts
    // as zeros and at most MAX_PATH - 1 characters are copied in, which leaves the last byte as
    // the terminator.
    m_fileBuffer.assign(MAX_PATH, 0);
    if (lpszFileName)
        strncpy(m_fileBuffer.data(), lpszFileName, MAX_PATH - 1);
    // The class library's filter uses '|' between parts; the dialog's own form uses zeros.
    if (lpszFilter) {
        // "Text|*.txt||" becomes "Text", zero, "*.txt", zero, zero. m_ofn.lpstrFilter points into
        // this string, so it must not change while m_ofn is in use.
        m_filter = lpszFilter;
        std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
    }
    if (lpszDefExt)
        m_defExt = lpszDefExt;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_ofn.lpstrFilter = lpszFilter ? m_filter.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.Flags = dwFlags;
    m_ofn.lpstrDefExt = lpszDefExt ? m_defExt.c_str() : nullptr;
}

// Shows no window: the outcome comes from TakeFileAnswer. With no answer, or with IDOK but no
// path, the dialog counts as cancelled. Both outcomes are recorded before the return.
INT_PTR CFileDialog::DoModal() {
    winport::user::FileDialogAnswer a;
    if (!winport::detail::TakeFileAnswer(a))
        a.result = IDCANCEL;
    // Cleared first, so a cancel after an earlier IDOK leaves no old paths behind.
    m_paths.clear();
    if (a.result == IDOK && !a.paths.empty()) {
        m_paths = a.paths;
        // Only the first path is completed. With the default "txt", "notes" becomes "notes.txt"
        // and "notes.v2" stays. The dot is looked for in the file name alone, so one in a folder
        // name does not count.
        std::string first = m_paths.front();
        // A name without extension gets the default one, as the dialog adds it.
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && FileNameOf(first).find('.') == std::string::npos)
            first += std::string(".") + m_ofn.lpstrDefExt;
        m_paths.front() = first;
        // At least 1, so that cap - 1 cannot wrap round when nMaxFile is 0. With nMaxFile 260, a
        // path of 300 characters is cut to 259 and a zero here, while m_paths keeps it whole.
        size_t cap = std::max<size_t>(m_ofn.nMaxFile, 1);
        if (m_ofn.lpstrFile) {
            size_t n = std::min(first.size(), cap - 1);
            memcpy(m_ofn.lpstrFile, first.data(), n);
            m_ofn.lpstrFile[n] = 0;
        }
        // An answer without a positive index leaves the caller's filter index as it was.
        if (a.filterIndex > 0)
            m_ofn.nFilterIndex = (DWORD)a.filterIndex;
    } else {
        a.result = IDCANCEL;
    }
    // The filter is read as a plain string, which stops at its first zero: only the first
    // description becomes the title.
    std::string title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "");
    winport::detail::RecordCommonDialog(m_bOpenFileDialog ? "open" : "save", title, a.result, m_ofn.Flags);
    return a.result;
}

// Before DoModal and after a cancel there are no paths, and the name in the buffer is returned.
// The getters for name, extension, title and folder build on this one.
CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString(m_ofn.lpstrFile) : CString(m_paths.front().c_str()); }
CString CFileDialog::GetFileName() const { return CString(FileNameOf((const char*)GetPathName()).c_str()); }
CString CFileDialog::GetFileExt() const {
    std::string name = FileNameOf((const char*)GetPathName());
    // The last dot counts: "a.tar.gz" has the extension "gz". A name without a dot has an empty
    // one.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1).c_str());
}
CString CFileDialog::GetFileTitle() const {
    std::string name = FileNameOf((const char*)GetPathName());
    // Cuts at the same dot as GetFileExt, so "a.tar.gz" has the title "a.tar".
    size_t dot = name.rfind('.');
    return CString((dot == std::string::npos ? name : name.substr(0, dot)).c_str());
}
CString CFileDialog::GetFolderPath() const {
    std::string path = (const char*)GetPathName();
    // The slash itself is dropped: "C:\a.txt" gives "C:". A bare file name gives an empty folder.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? CString() : CString(path.substr(0, slash).c_str());
}
// A position is the index plus one, because null has to mean the end of the list.
POSITION CFileDialog::GetStartPosition() const {
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>((uintptr_t)1);
}
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    // A null position wraps round to the largest size_t, fails the range test below and yields an
    // empty string.
    size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
    if (i >= m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    // With two paths, position 1 returns the first and moves to 2; position 2 returns the second
    // and becomes null.
    pos = i + 1 < m_paths.size() ? reinterpret_cast<POSITION>((uintptr_t)(i + 2)) : nullptr;
    return CString(m_paths[i].c_str());
}

// ---- colour and folder

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    m_cc.lStructSize = sizeof m_cc;
    m_cc.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_cc.rgbResult = clrInit;
    // A start colour of 0 (black) does not set CC_RGBINIT by itself; the caller has to pass the
    // flag in dwFlags.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal() {
    int result = IDCANCEL;
    COLORREF color = 0;
    // Kept for the record, since an accepted answer overwrites rgbResult.
    const COLORREF start = m_cc.rgbResult;
    if (winport::detail::TakeColorAnswer(result, color) && result == IDOK) {
        m_cc.rgbResult = color;
        // Edits to the custom colours are applied only after IDOK. lpCustColors is an array of 16,
        // so slots outside 0 to 15 are skipped.
        std::vector<std::pair<int, COLORREF>> edits;
        if (winport::detail::TakeCustomColorEdits(edits) && m_cc.lpCustColors)
            for (const auto& [slot, custom] : edits)
                if (slot >= 0 && slot < 16)
                    m_cc.lpCustColors[slot] = custom;
    } else
        result = IDCANCEL;
    winport::detail::RecordColorDialog(start, m_cc.Flags, result);
    return result;
}

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD, CWnd* pParentWnd, DWORD) : m_folder(lpszFolder) {
    m_pParentWnd = pParentWnd;
}

// m_folder changes only on IDOK, so after a cancel it still holds the folder given to the
// constructor or chosen before.
INT_PTR CFolderPickerDialog::DoModal() {
    int result = IDCANCEL;
    std::string folder;
    if (winport::detail::TakeFolderAnswer(result, folder) && result == IDOK)
        m_folder = folder.c_str();
    else
        result = IDCANCEL;
    winport::detail::RecordCommonDialog("folder", "", result);
    return result;
}

// What an item list is here: just the path. SHBrowseForFolder allocates it, the caller owns it,
// and CoTaskMemFree deletes it.
struct WinportItemList {
    std::string path;
};

// Null means cancelled. lpbi itself may be null; then the title is empty and no display name is
// written.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO lpbi) {
    int result = IDCANCEL;
    std::string folder;
    bool answered = winport::detail::TakeFolderAnswer(result, folder) && result == IDOK;
    winport::detail::RecordCommonDialog("folder", lpbi && lpbi->lpszTitle ? lpbi->lpszTitle : "",
                                        answered ? IDOK : IDCANCEL, lpbi ? lpbi->ulFlags : 0);
    if (!answered)
        return nullptr;
    // The display name is only the last part of the path. The caller's buffer must hold MAX_PATH
    // characters, the closing zero included.
    if (lpbi && lpbi->pszDisplayName) {
        std::string name = FileNameOf(folder);
        size_t n = std::min(name.size(), (size_t)MAX_PATH - 1);
        memcpy(lpbi->pszDisplayName, name.data(), n);
        lpbi->pszDisplayName[n] = 0;
    }
    return new WinportItemList{folder};
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPTSTR pszPath) {
    if (!pidl || !pszPath)
        return FALSE;
    // A longer path is cut to MAX_PATH - 1 characters, and the call still returns TRUE.
    size_t n = std::min(pidl->path.size(), (size_t)MAX_PATH - 1);
    memcpy(pszPath, pidl->path.data(), n);
    pszPath[n] = 0;
    return TRUE;
}

// pv must come from SHBrowseForFolder, because the cast decides which destructor runs. Null does
// nothing.
void CoTaskMemFree(void* pv) { delete static_cast<WinportItemList*>(pv); }

// ---- the open dialog as a call, with its hook

namespace {

// Lets a caller tell a cancel from a failure after GetOpenFileName returned FALSE: 0 after a
// cancel, a code after a failure. Each thread has its own.
thread_local DWORD t_commDlgError = 0;

const char kOpenDialogClass[] = "WinportOpenDialog";
const char kHookDialogClass[] = "WinportOpenHookDialog";
const char kRunProp[] = "WinportOpenDialogRun";

// What the open dialog on the screen knows: its record and the file selected now.
struct OpenDialogRun {
    // The run lives on the stack of GetOpenFileName. The window property points to it only between
    // SetProp and RemoveProp.
    LPOPENFILENAME ofn;
    std::string selected;
};

// Null while the property is not set, as during the creation and destruction of the window, so
// callers must test the result.
OpenDialogRun* RunOf(HWND openDialog) { return static_cast<OpenDialogRun*>(::GetProp(openDialog, kRunProp)); }

LRESULT CALLBACK OpenDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CDM_GETFILEPATH) {
        OpenDialogRun* run = RunOf(hwnd);
        if (!run)
            return -1;
        // The size the whole path needs; the buffer receives what fits, zero-terminated.
        char* out = reinterpret_cast<char*>(lParam);
        // For "C:\a.txt" (8 characters) and a buffer of 5, "C:\a" and a zero are written and 9 is
        // returned. A null buffer or a size of 0 only asks for the length, and the test keeps
        // wParam - 1 from wrapping.
        if (out && wParam > 0) {
            const size_t n = std::min(run->selected.size(), (size_t)wParam - 1);
            memcpy(out, run->selected.data(), n);
            out[n] = 0;
        }
        return (LRESULT)run->selected.size() + 1;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// The hook is the dialog procedure of its dialog: what it leaves (answers 0 to) the dialog handles as
// any dialog does.
LRESULT CALLBACK HookDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The run hangs on the parent, the open dialog. Once its property is removed the hook is no
    // longer called, so it sees none of the messages of the destruction.
    OpenDialogRun* run = RunOf(::GetParent(hwnd));
    const UINT_PTR handled = run && run->ofn->lpfnHook ? run->ofn->lpfnHook(hwnd, msg, wParam, lParam) : 0;
    // For these three messages the hook's answer is final even when it is 0.
    if (handled || msg == WM_INITDIALOG || msg == WM_NOTIFY || msg == WM_DRAWITEM)
        return (LRESULT)handled;
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterOpenDialogClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = OpenDialogProc;
        wc.lpszClassName = kOpenDialogClass;
        ::RegisterClass(&wc);
        wc.lpfnWndProc = HookDialogProc;
        wc.lpszClassName = kHookDialogClass;
        ::RegisterClass(&wc);
    });
}

// The hook's dialog inside the open dialog: the template's size and controls, or an empty strip.
HWND CreateHookDialog(HWND openDialog, const winport::DialogTemplate* tmpl) {
    RECT open{};
    ::GetClientRect(openDialog, &open);
    // A strip 60 pixels high along the bottom edge. It stays like this when there is no template.
    HWND child = ::CreateWindowEx(0, kHookDialogClass, "", WS_CHILD | WS_VISIBLE, 0, open.bottom - 60,
                                  open.right, 60, openDialog, nullptr, nullptr, nullptr);
    if (!child || !tmpl)
        return child;
    // Template sizes are in dialog units, which MapDialogRect turns into pixels. The child then
    // sits on the bottom edge, at least as wide as the open dialog.
    RECT size{0, 0, tmpl->cx, tmpl->cy};
    ::MapDialogRect(child, &size);
    ::MoveWindow(child, 0, open.bottom - size.bottom, std::max<LONG>(open.right, size.right), size.bottom, FALSE);
    for (const auto& item : tmpl->items) {
        // The item is mapped by its edges, so width and height are taken from the pixel values
        // afterwards.
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        ::MapDialogRect(child, &r);
        ::CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(),
                         item.style | WS_CHILD | (item.visible ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left,
                         r.bottom - r.top, child, reinterpret_cast<HMENU>((UINT_PTR)(UINT)item.id), nullptr, nullptr);
    }
    return child;
}

// The filter's first description, or the title, as the record shows the dialog.
std::string OpenDialogTitle(const OPENFILENAME& ofn) {
    return ofn.lpstrTitle ? ofn.lpstrTitle : ofn.lpstrFilter ? ofn.lpstrFilter : "";
}

} // namespace

DWORD CommDlgExtendedError() { return t_commDlgError; }

// Checks the record, takes the prepared answer, plays its selections to the hook if there is one,
// then writes the path back. The failed checks return before an answer is taken or a record is
// made.
BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    t_commDlgError = 0;
    if (!ofn || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 && ofn->lStructSize != sizeof(OPENFILENAME))) {
        t_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    const bool hooked = (ofn->Flags & OFN_ENABLEHOOK) != 0;
    if (hooked && !ofn->lpfnHook) {
        t_commDlgError = CDERR_NOHOOK;
        return FALSE;
    }
    const winport::DialogTemplate* tmpl = nullptr;
    std::string templateName;
    // OFN_ENABLETEMPLATE counts only together with OFN_ENABLEHOOK.
    if (hooked && (ofn->Flags & OFN_ENABLETEMPLATE)) {
        if (!ofn->lpTemplateName) {
            t_commDlgError = CDERR_NOTEMPLATE;
            return FALSE;
        }
        tmpl = winport::FindNamedDialogTemplate(ofn->lpTemplateName);
        // lpTemplateName may be a number in the place of a pointer. Only a real string may be read
        // as text; for a number the recorded name stays empty.
        if (!IS_INTRESOURCE(ofn->lpTemplateName))
            templateName = ofn->lpTemplateName;
        if (!tmpl) {
            t_commDlgError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    }
    // Saved now because an accepted answer may overwrite nFilterIndex, and the record needs the
    // value the caller passed.
    const DWORD startIndex = ofn->nFilterIndex;
    winport::user::FileDialogAnswer a;
    if (!winport::detail::TakeFileAnswer(a))
        a.result = IDCANCEL;

    if (hooked) {
        RegisterOpenDialogClasses();
        OpenDialogRun run{ofn, {}};
        HWND open = ::CreateWindowEx(0, kOpenDialogClass, ofn->lpstrTitle ? ofn->lpstrTitle : "Open",
                                     WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 560, 420, ofn->hwndOwner, nullptr,
                                     nullptr, nullptr);
        ::SetProp(open, kRunProp, &run);
        // The child comes after SetProp, so HookDialogProc finds the run from its first message
        // on.
        HWND child = CreateHookDialog(open, tmpl);
        ::SendMessage(child, WM_INITDIALOG, 0, (LPARAM)ofn);
        for (const std::string& selected : a.selections) {
            // Set before the notification, so a hook that answers it with CDM_GETFILEPATH gets the
            // new file. SendMessage returns only when the hook is done, which is why note can live
            // on the stack.
            run.selected = selected;
            OFNOTIFY note{};
            note.hdr.hwndFrom = open;
            note.hdr.idFrom = 0;
            note.hdr.code = CDN_SELCHANGE;
            note.lpOFN = ofn;
            note.pszFile = ofn->lpstrFile;
            ::SendMessage(child, WM_NOTIFY, 0, (LPARAM)&note);
            if (a.afterSelection)
                a.afterSelection(child, selected);
        }
        ::RemoveProp(open, kRunProp);
        ::DestroyWindow(open);
    }

    if (a.result == IDOK && !a.paths.empty()) {
        const std::string& path = a.paths.front();
        // The terminator counts too: an nMaxFile of 10 takes 9 characters. A path that is too long
        // fails here and is not cut.
        if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
            t_commDlgError = FNERR_BUFFERTOOSMALL;
            a.result = IDCANCEL;
        } else {
            memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
            const size_t slash = path.find_last_of("\\/");
            const size_t name = slash == std::string::npos ? 0 : slash + 1;
            const size_t dot = path.rfind('.');
            // For "C:\dir\a.txt" the name starts at 7 and the extension at 9. A dot before the
            // name belongs to a folder; then nFileExtension is the index of the closing zero. Both
            // fields are 16 bits wide, hence the limit of 0xFFFF.
            ofn->nFileOffset = (WORD)std::min<size_t>(name, 0xFFFF);
            ofn->nFileExtension = (WORD)(dot == std::string::npos || dot < name ? path.size() : std::min<size_t>(dot + 1, 0xFFFF));
            if (a.filterIndex > 0)
                ofn->nFilterIndex = (DWORD)a.filterIndex;
        }
    } else {
        a.result = IDCANCEL;
    }
    // Comes last so that a path that did not fit is recorded as a cancel.
    winport::detail::RecordOpenDialog(OpenDialogTitle(*ofn), a.result, ofn->Flags,
                                      ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "", startIndex, templateName);
    return a.result == IDOK;
}
