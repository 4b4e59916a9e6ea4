// Menus without a resource file: a program registers its menu resources once at start, as trees of items;
// LoadMenu gives a handle to a fresh copy. A pop-up menu shown with TrackPopupMenu is answered by the
// scriptable user: the test names the command the user picks (or none), the choice is recorded, and the
// command goes to the owner window as WM_COMMAND (or is returned with TPM_RETURNCMD), as on Windows.
#pragma once

#include "winport/wnd.h"

#include <string>
#include <vector>

#define MF_STRING 0x0000
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define TPM_LEFTALIGN 0x0000
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_RETURNCMD 0x0100

namespace winport {

// One item: a command (id, text), a separator (id 0, no text, no items) or a pop-up (its items).
struct MenuItemTemplate {
    UINT id = 0;
    std::string text;
    std::vector<MenuItemTemplate> items;
};
WINPORT_API void RegisterMenu(UINT id, const std::vector<MenuItemTemplate>& items);
WINPORT_API void UnregisterMenu(UINT id);

} // namespace winport

namespace winport::user {

// The command the user picks from the next pop-up menu; 0 dismisses it.
WINPORT_API void AnswerNextPopupMenu(UINT command);
struct PopupMenuRecord {
    std::vector<UINT> commands; // the menu's items, 0 for separators and pop-ups
    POINT pt;                   // where it was shown, screen coordinates
    UINT flags;                 // TPM_*
    HWND owner;
    UINT answer; // what the user picked, 0 for nothing
};
WINPORT_API std::vector<PopupMenuRecord> PopupMenus();
WINPORT_API void ClearPopupMenus();

} // namespace winport::user

WINPORT_API HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName);
WINPORT_API HMENU CreatePopupMenu();
WINPORT_API BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
WINPORT_API BOOL DestroyMenu(HMENU hMenu);
WINPORT_API BOOL IsMenu(HMENU hMenu);
WINPORT_API HMENU GetSubMenu(HMENU hMenu, int nPos);
WINPORT_API int GetMenuItemCount(HMENU hMenu);
// The command of the item at nPos; 0 for a separator, (UINT)-1 for a pop-up or no such item.
WINPORT_API UINT GetMenuItemID(HMENU hMenu, int nPos);
WINPORT_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                const RECT* prcRect);
// The text of an item (MF_BYPOSITION: by position, else by command), cut to nMaxCount - 1 characters and
// terminated; the characters copied, 0 when there is no such item.
WINPORT_API int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int nMaxCount, UINT uFlag);

class WINPORT_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    operator HMENU() const { return m_hMenu; }
    // A wrapper for the pop-up at nPos, kept by the layer while the menu lives; null when there is none.
    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The layer's wrapper of a handle that no CMenu owns.
    static CMenu* FromHandle(HMENU hMenu);

    HMENU m_hMenu = nullptr;
};
