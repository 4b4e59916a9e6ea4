// Menus and the scriptable user's answers to pop-up menus (menu.h).
#include "winport/menu.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One line of a menu. A line that opens a popup has id (UINT)-1, so it cannot be taken for a
// command.
struct MenuNode {
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr; // owned: destroyed with its parent
};
struct MenuObject {
    std::vector<MenuNode> items;
};

struct MenuState {
    // Recursive because DestroyMenu calls itself for popups while it holds the lock.
    std::recursive_mutex m;
    std::map<UINT, std::vector<winport::MenuItemTemplate>> templates;
    std::map<HMENU, MenuObject> menus;
    std::map<HMENU, std::unique_ptr<CMenu>> wrappers; // for handles that no CMenu owns
    // Last handle value given out; NewMenu adds 4 before use, so the first handle is 0x6E004 and
    // no value is used twice.
    uintptr_t next = 0x6E000;
    std::deque<UINT> answers;
    std::vector<winport::user::PopupMenuRecord> shown;
    // The layer's wrappers never destroy the menus they stand for.
    ~MenuState() {
        // Without this, each ~CMenu would call DestroyMenu and so reach back into this state while
        // it is being torn down.
        for (auto& entry : wrappers)
            entry.second->m_hMenu = nullptr;
    }
};
MenuState& S() {
    static MenuState s;
    return s;
}

// Indexing the map is what creates the empty menu. The caller must hold the lock, as for Build and
// Find.
HMENU NewMenu() {
    HMENU h = reinterpret_cast<HMENU>(S().next += 4);
    S().menus[h];
    return h;
}

HMENU Build(const std::vector<winport::MenuItemTemplate>& items) {
    HMENU h = NewMenu();
    for (const auto& t : items) {
        MenuNode node{t.id, t.text, nullptr};
        // An item with children becomes a popup built by recursion, and the id from its template
        // is dropped in favour of (UINT)-1.
        if (!t.items.empty())
            node.popup = Build(t.items), node.id = (UINT)-1;
        S().menus[h].items.push_back(node);
    }
    return h;
}

// The pointer stays good until that menu is erased, so callers keep the lock for as long as they
// use it.
MenuObject* Find(HMENU h) {
    auto it = S().menus.find(h);
    return it == S().menus.end() ? nullptr : &it->second;
}

} // namespace

// The items are copied and an earlier template with the same id is replaced. Menus already built
// from the old one do not change.
void winport::RegisterMenu(UINT id, const std::vector<MenuItemTemplate>& items) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    S().templates[id] = items;
}
void winport::UnregisterMenu(UINT id) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    S().templates.erase(id);
}

// Answers are used in the order given, one for each TrackPopupMenu call on an existing menu. With
// none waiting the answer is 0, meaning no command.
void winport::user::AnswerNextPopupMenu(UINT command) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    S().answers.push_back(command);
}
std::vector<winport::user::PopupMenuRecord> winport::user::PopupMenus() {
    std::lock_guard<std::recursive_mutex> g(S().m);
    return S().shown;
}
void winport::user::ClearPopupMenus() {
    std::lock_guard<std::recursive_mutex> g(S().m);
    S().shown.clear();
    // Unused answers go as well, so they cannot reach a popup shown later.
    S().answers.clear();
}

HMENU LoadMenu(HINSTANCE, LPCTSTR name) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    // Templates are registered by number, so a menu named by a string is not found.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    auto it = S().templates.find((UINT)(UINT_PTR)name);
    return it == S().templates.end() ? nullptr : Build(it->second);
}

HMENU CreatePopupMenu() {
    std::lock_guard<std::recursive_mutex> g(S().m);
    return NewMenu();
}

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR id, LPCTSTR text) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    if (!m)
        return FALSE;
    MenuNode node{(UINT)id, text && !(flags & MF_SEPARATOR) ? text : "", nullptr};
    if (flags & MF_SEPARATOR)
        node.id = 0;
    // With MF_POPUP the id argument is really a menu handle. From here on the parent owns that
    // menu and DestroyMenu on the parent destroys it too.
    if (flags & MF_POPUP)
        node.popup = reinterpret_cast<HMENU>(id), node.id = (UINT)-1;
    m->items.push_back(node);
    return TRUE;
}

BOOL DestroyMenu(HMENU h) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    if (!m)
        return FALSE;
    // The popup handles are copied out first because erasing h frees the items that m points to.
    std::vector<HMENU> popups;
    for (const MenuNode& n : m->items)
        if (n.popup)
            popups.push_back(n.popup);
    S().menus.erase(h);
    if (auto w = S().wrappers.find(h); w != S().wrappers.end()) {
        // Cleared so that the wrapper's destructor does not call back into DestroyMenu for h. A
        // CMenu pointer that FromHandle gave out for h is dead after the erase.
        w->second->m_hMenu = nullptr;
        S().wrappers.erase(w);
    }
    for (HMENU p : popups)
        DestroyMenu(p);
    return TRUE;
}

BOOL IsMenu(HMENU h) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    return Find(h) != nullptr;
}

HMENU GetSubMenu(HMENU h, int pos) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    return m && pos >= 0 && pos < (int)m->items.size() ? m->items[(size_t)pos].popup : nullptr;
}

int GetMenuItemCount(HMENU h) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    // (UINT)-1 stands for a popup as well as for a bad position, while a separator gives 0.
    return m && pos >= 0 && pos < (int)m->items.size() ? m->items[(size_t)pos].id : (UINT)-1;
}

int GetMenuString(HMENU h, UINT item, LPTSTR out, int max, UINT flags) {
    std::lock_guard<std::recursive_mutex> g(S().m);
    MenuObject* m = Find(h);
    if (!m)
        return 0;
    const MenuNode* node = nullptr;
    if (flags & MF_BYPOSITION) {
        if (item < m->items.size())
            node = &m->items[item];
    } else {
        // A search by command looks at this menu alone, not inside its popups, and the first match
        // wins. Popup lines can be reached only by position.
        for (const MenuNode& n : m->items)
            if (n.id == item && !n.popup) {
                node = &n;
                break;
            }
    }
    if (!node)
        return 0;
    // Without a buffer the call is a length query; the terminator is not counted.
    if (!out || max <= 0)
        return (int)node->text.size();
    // One place is kept for the terminator: with max 5 the text "Rename" is cut to "Rena", out[4]
    // becomes the terminator and 4 is returned.
    const size_t count = std::min(node->text.size(), (size_t)max - 1);
    node->text.copy(out, count);
    out[count] = '\0';
    return (int)count;
}

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    UINT answer = 0;
    {
        // The lock ends with this block, before WM_COMMAND is sent. The owner may belong to
        // another thread whose handler needs the menu functions, and waiting for it with the lock
        // held would hang both.
        std::lock_guard<std::recursive_mutex> g(S().m);
        MenuObject* m = Find(h);
        if (!m)
            return FALSE;
        if (!S().answers.empty()) {
            answer = S().answers.front();
            S().answers.pop_front();
        }
        winport::user::PopupMenuRecord record{{}, {x, y}, flags, owner, answer};
        // A popup line is recorded as 0, so the positions in commands still match the positions in
        // the menu.
        for (const MenuNode& n : m->items)
            record.commands.push_back(n.popup ? 0 : n.id);
        S().shown.push_back(record);
    }
    // The caller asked for the command itself, so the owner is sent nothing. Otherwise the command
    // goes to the owner before this function returns, and an answer of 0 sends nothing.
    if (flags & TPM_RETURNCMD)
        return (BOOL)answer;
    if (answer && owner)
        ::SendMessage(owner, WM_COMMAND, (WPARAM)answer, 0);
    return TRUE;
}

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT id) {
    return LoadMenu(MAKEINTRESOURCE(id));
}
// The menu held before is destroyed first, so a failed load leaves the object empty, not with its
// old menu.
BOOL CMenu::LoadMenu(LPCTSTR name) {
    DestroyMenu();
    m_hMenu = ::LoadMenu(AfxFindResourceHandle(name, RT_MENU), name);
    return m_hMenu != nullptr;
}
BOOL CMenu::CreatePopupMenu() {
    DestroyMenu();
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
}
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text) {
    return ::AppendMenu(m_hMenu, flags, id, text);
}
BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    const BOOL done = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return done;
}
// Takes over h: the destructor or the next load, create or attach will destroy it unless Detach is
// called first.
BOOL CMenu::Attach(HMENU h) {
    DestroyMenu();
    m_hMenu = h;
    return h != nullptr;
}
// Gives the menu up without destroying it; that duty passes to the caller.
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}
CMenu* CMenu::GetSubMenu(int pos) const {
    return FromHandle(::GetSubMenu(m_hMenu, pos));
}
UINT CMenu::GetMenuItemCount() const {
    return (UINT)::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int pos) const {
    return ::GetMenuItemID(m_hMenu, pos);
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // The first call asks for the length alone, the second fills a buffer with one more place for
    // the terminator. An item that is not found gives length 0 and an empty text.
    const int length = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
    std::string buffer((size_t)length + 1, '\0');
    const int got = ::GetMenuString(m_hMenu, item, buffer.data(), length + 1, flags);
    text = CString(buffer.c_str(), got);
    return got;
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, rect);
}
// Repeated calls for one handle return the same wrapper, which is made on first use. The layer
// owns it and it lives until the menu is destroyed, so callers must not delete it.
CMenu* CMenu::FromHandle(HMENU h) {
    if (!h)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(S().m);
    if (!Find(h))
        return nullptr;
    auto& w = S().wrappers[h];
    if (!w) {
        w = std::make_unique<CMenu>();
        w->m_hMenu = h;
    }
    return w.get();
}
