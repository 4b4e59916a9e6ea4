// The shell's parts the system uses: the tray icon (recorded; a test clicks it), and the common dialogs
// (file open/save, colour, folder browsing), which return what the scriptable user scripted and Cancel
// otherwise.
#pragma once

#include "winport/collections.h"
#include "winport/dialog.h"

#include <string>
#include <vector>

// ---- tray icon

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

// The handles make this record wider than its 508 bytes on 32-bit Windows; it goes to the shell only.
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
};
static_assert(offsetof(NOTIFYICONDATA, szTip) == 40 && sizeof(NOTIFYICONDATA) == 520);
typedef NOTIFYICONDATA* PNOTIFYICONDATA;
typedef NOTIFYICONDATA NOTIFYICONDATAA;

WINPORT_API BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);

// ---- common dialogs

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The fields in the order of the 32-bit record; callers state the size of that record, 76 bytes, or
// sizeof(OPENFILENAME). It goes to the layer only.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCTSTR lpstrFilter;
    LPTSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPTSTR lpstrFile;
    DWORD nMaxFile;
    LPTSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCTSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCTSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
#define OPENFILENAME_SIZE_VERSION_400 76

// Explorer-style dialogs: the notifications the hook's dialog receives (WM_NOTIFY, lParam an OFNOTIFY)
// and the messages it sends to its parent, the dialog itself.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
struct OFNOTIFY {
    NMHDR hdr;
    LPOPENFILENAME lpOFN;
    LPTSTR pszFile;
};
typedef OFNOTIFY* LPOFNOTIFY;

// Extended errors of the common dialogs.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_NOHOOK 0x000B
#define FNERR_BUFFERTOOSMALL 0x3003

// The open dialog: the scriptable user's answer (Cancel when none). With OFN_ENABLEHOOK and OFN_EXPLORER
// the hook's dialog is a child of the open dialog, made from the named template (OFN_ENABLETEMPLATE,
// registered with RegisterNamedDialogTemplate), and receives WM_INITDIALOG (lParam the record), then
// CDN_SELCHANGE for every file the scripted user selects, then CDN_INITDONE is not sent again. FALSE on
// Cancel or failure; CommDlgExtendedError tells which (0 for Cancel).
WINPORT_API BOOL GetOpenFileName(LPOPENFILENAME ofn);
WINPORT_API DWORD CommDlgExtendedError();

class WINPORT_API CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    std::string m_filter, m_defExt, m_title;
    std::vector<char> m_fileBuffer;
    std::vector<std::string> m_paths;
};

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_SOLIDCOLOR 0x00000080
struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
};

class WINPORT_API CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    CHOOSECOLOR m_cc{};
};

class WINPORT_API CFolderPickerDialog : public CDialog {
    DECLARE_DYNAMIC(CFolderPickerDialog)
public:
    explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr,
                                 DWORD dwSize = 0);
    INT_PTR DoModal() override;
    CString GetPathName() const { return m_folder; }
    CString GetFolderPath() const { return m_folder; }

private:
    CString m_folder;
};

// Folder browsing through the shell: an item list is the chosen folder's path.
typedef struct WinportItemList* PIDLIST_ABSOLUTE;
typedef PIDLIST_ABSOLUTE LPITEMIDLIST;
typedef const struct WinportItemList* LPCITEMIDLIST;
typedef int(CALLBACK* BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_STATUSTEXT 0x00000004
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_EDITBOX 0x00000010
struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPTSTR pszDisplayName;
    LPCTSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFO* LPBROWSEINFO;
WINPORT_API LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO lpbi);
WINPORT_API BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPTSTR pszPath);
WINPORT_API void CoTaskMemFree(void* pv);

namespace winport::user {
struct TrayIconRecord {
    HWND hwnd;
    UINT id;
    UINT callbackMessage;
    HICON icon;
    std::string tip;
};
// The icons in the tray now.
WINPORT_API std::vector<TrayIconRecord> TrayIcons();
// A mouse message on the icon (WM_LBUTTONDOWN, WM_RBUTTONUP...): the icon's callback message is sent to its
// window with the icon id and the mouse message. Returns what the window answered.
WINPORT_API LRESULT ClickTrayIcon(HWND hwnd, UINT id, UINT mouseMessage);
} // namespace winport::user

// ---- shell file operations
//
// Only FO_COPY is carried out; the other operations fail with ERROR_INVALID_FUNCTION. pFrom is a list of
// file names, each ended by a NUL, the list by a second NUL; pTo one name ended the same way: a folder
// that exists (each file is copied into it under its own name) or, for a single file, the name of the
// copy. Folders missing on the way to the copy are made: without asking under FOF_NOCONFIRMMKDIR, else
// the scriptable user is asked (MB_YESNO; No skips the file). A copy that would replace a file is
// confirmed by the scriptable user (MB_YESNO) unless FOF_NOCONFIRMATION is given; No skips the file and
// sets fAnyOperationsAborted. The result is 0 when nothing failed, else the error of the first failure.
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004
#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;
struct SHFILEOPSTRUCT {
    HWND hwnd;
    UINT wFunc;
    LPCSTR pFrom;
    LPCSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCT* LPSHFILEOPSTRUCT;
WINPORT_API int SHFileOperation(LPSHFILEOPSTRUCT lpFileOp);
