// The resource registry: templates, icons, cursors, accelerator tables and tool bars by id.
#include "winport/resources.h"
#include "winport/wnd.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Handles of icons and cursors: a tag in the high bits and the id in the low 16 bits.
constexpr uintptr_t kIconTag = 0x5100000;
// The cursor with id 5 gets the handle 0x5200005 and the icon with id 5 gets 0x5100005, so one id
// can serve both kinds without the handles being equal.
constexpr uintptr_t kCursorTag = 0x5200000;
// Covers bits 20 to 27. Bits 16 to 19 belong neither to the tag nor to the id, and ResourceIdOf
// requires them to be zero.
constexpr uintptr_t kTagMask = 0xFF00000;

// The address of this object is the HACCEL itself, so a table must not move while its handle is in
// use; the registry therefore holds it by shared_ptr.
struct AccelTable {
    std::vector<ACCEL> entries;
};

// The one mutex guards all the containers and is not recursive: a function that holds it must not
// call another registry function that locks.
struct Registry {
    std::mutex m;
    std::map<UINT, winport::DialogTemplate> dialogs;
    std::map<std::string, winport::DialogTemplate> namedDialogs; // name (upper case) -> template
    std::map<UINT, bool> icons, cursors;
    // Entries are never erased, because the size of this map supplies the next free number.
    std::map<std::string, UINT> namedCursors; // name (upper case) -> number of its handle
    std::map<UINT, std::shared_ptr<AccelTable>> accels;
    // Keeps the tables of CreateAcceleratorTable alive until DestroyAcceleratorTable;
    // ClearResources leaves them alone.
    std::vector<std::shared_ptr<AccelTable>> created;
    std::map<UINT, std::vector<UINT>> toolbars;
};

// Never deleted, so static destructors can still use the registry.
Registry& Reg() {
    static auto* r = new Registry;
    return *r;
}

// Named cursors get handle numbers of their own above the 16-bit resource ids' usual range; a removed
// name keeps its number with this bit set.
constexpr UINT kFirstNamedCursor = 0xC000;
constexpr UINT kUnregisteredName = 0x10000;

// Changes ASCII letters only; other bytes stay as they are. The name must not be null, which
// callers check first.
std::string UpperName(LPCTSTR name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return key;
}

HINSTANCE g_resource = reinterpret_cast<HINSTANCE>((uintptr_t)0x400000);

} // namespace

namespace winport {

void RegisterDialogTemplate(const DialogTemplate& tmpl) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().dialogs[tmpl.id] = tmpl;
}

// The pointer leads into the map and outlives the lock. Adding other templates does not move it;
// it ends with UnregisterDialogTemplate for this id or ClearResources, and registering the id
// again changes the template behind it.
const DialogTemplate* FindDialogTemplate(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().dialogs.find(id);
    return it == Reg().dialogs.end() ? nullptr : &it->second;
}

void UnregisterDialogTemplate(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().dialogs.erase(id);
}

void RegisterNamedDialogTemplate(LPCTSTR name, const DialogTemplate& tmpl) {
    // An integer name is not used as the key: the template goes under its own tmpl.id. This
    // happens before locking, since RegisterDialogTemplate takes the same mutex.
    if (!name || IS_INTRESOURCE(name))
        return RegisterDialogTemplate(tmpl);
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().namedDialogs[UpperName(name)] = tmpl;
}

const DialogTemplate* FindNamedDialogTemplate(LPCTSTR nameOrId) {
    if (!nameOrId)
        return nullptr;
    if (IS_INTRESOURCE(nameOrId))
        return FindDialogTemplate((UINT)(uintptr_t)nameOrId);
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().namedDialogs.find(UpperName(nameOrId));
    return it == Reg().namedDialogs.end() ? nullptr : &it->second;
}

void UnregisterNamedDialogTemplate(LPCTSTR name) {
    if (!name || IS_INTRESOURCE(name))
        return;
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().namedDialogs.erase(UpperName(name));
}

void RegisterIcon(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().icons[id] = true;
}

void RegisterCursor(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().cursors[id] = true;
}

void RegisterCursor(LPCTSTR name) {
    if (!name || IS_INTRESOURCE(name)) {
        RegisterCursor((UINT)(uintptr_t)name);
        return;
    }
    std::lock_guard<std::mutex> g(Reg().m);
    auto& named = Reg().namedCursors;
    std::string key = UpperName(name);
    auto it = named.find(key);
    // A known name gets its old number back: 0x1C001 becomes 0xC001 again. For a new name the size
    // is read before the entry is inserted, so the first name gets 0xC000 and the second 0xC001.
    if (it != named.end())
        it->second &= ~kUnregisteredName;
    else
        named[key] = kFirstNamedCursor + (UINT)named.size();
}

void UnregisterCursor(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().cursors.erase(id);
}

void UnregisterCursor(LPCTSTR name) {
    if (!name || IS_INTRESOURCE(name)) {
        UnregisterCursor((UINT)(uintptr_t)name);
        return;
    }
    // The number stays taken, so a handle given out earlier never names another cursor.
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().namedCursors.find(UpperName(name));
    if (it != Reg().namedCursors.end())
        it->second |= kUnregisteredName;
}

HCURSOR FindCursorResource(LPCTSTR nameOrId) {
    if (!nameOrId)
        return nullptr;
    std::lock_guard<std::mutex> g(Reg().m);
    UINT id = 0;
    if (IS_INTRESOURCE(nameOrId)) {
        id = (UINT)(uintptr_t)nameOrId;
        if (!Reg().cursors.count(id))
            return nullptr;
    } else {
        auto it = Reg().namedCursors.find(UpperName(nameOrId));
        if (it == Reg().namedCursors.end() || (it->second & kUnregisteredName))
            return nullptr;
        id = it->second;
    }
    // A named cursor with number 0xC001 becomes 0x520C001. The unregistered bit never gets here,
    // because such names were turned away above.
    return reinterpret_cast<HCURSOR>(kCursorTag | id);
}

void RegisterAccelerators(UINT id, const std::vector<ACCEL>& table) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().accels[id] = std::make_shared<AccelTable>(AccelTable{table});
}

void RegisterToolBar(UINT id, const std::vector<UINT>& buttons, int, int) {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().toolbars[id] = buttons;
}

const std::vector<UINT>* FindToolBar(UINT id) {
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().toolbars.find(id);
    return it == Reg().toolbars.end() ? nullptr : &it->second;
}

// Returns 0 for anything that is not a tagged handle. 0x520C001 gives 0xC001, while a real pointer
// such as 0x7F0005200010 has a matching tag by chance but fails the test of its remaining bits.
UINT ResourceIdOf(HANDLE handle) {
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    uintptr_t tag = v & kTagMask;
    return (tag == kIconTag || tag == kCursorTag) && (v & ~(kTagMask | 0xFFFF)) == 0 ? (UINT)(v & 0xFFFF) : 0;
}

// Ends the life of every pointer the Find functions returned and of every HACCEL from
// LoadAccelerators.
void ClearResources() {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().dialogs.clear();
    Reg().namedDialogs.clear();
    Reg().icons.clear();
    Reg().cursors.clear();
    // Marked instead of cleared: an empty map would start again at 0xC000 and give a new name the
    // number of an old handle.
    for (auto& named : Reg().namedCursors)
        named.second |= kUnregisteredName;
    Reg().accels.clear();
    Reg().toolbars.clear();
}

} // namespace winport

HICON LoadIcon(HINSTANCE, LPCTSTR lpIconName) {
    if (!IS_INTRESOURCE(lpIconName))
        return nullptr;
    UINT id = (UINT)(uintptr_t)lpIconName;
    std::lock_guard<std::mutex> g(Reg().m);
    // The system's standard icons (IDI_*) always exist.
    if (!Reg().icons.count(id) && !(id >= 32512 && id <= 32518))
        return nullptr;
    return reinterpret_cast<HICON>(kIconTag | id);
}

// An icon handle is only a tag and an id, so there is nothing to free, and a copy can be the same
// value.
BOOL DestroyIcon(HICON hIcon) { return hIcon != nullptr; }
HICON CopyIcon(HICON hIcon) { return hIcon; }

namespace {
HACCEL HandleOf(AccelTable* t) { return reinterpret_cast<HACCEL>(t); }
} // namespace

// The registry keeps ownership. The handle is good until the id is registered again or
// ClearResources runs.
HACCEL LoadAccelerators(HINSTANCE, LPCTSTR lpTableName) {
    if (!IS_INTRESOURCE(lpTableName))
        return nullptr;
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().accels.find((UINT)(uintptr_t)lpTableName);
    return it == Reg().accels.end() ? nullptr : HandleOf(it->second.get());
}

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0)
        return nullptr;
    // The entries are copied, so the caller may free its array afterwards.
    auto t = std::make_shared<AccelTable>(AccelTable{std::vector<ACCEL>(paccel, paccel + cAccel)});
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().created.push_back(t);
    return HandleOf(t.get());
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    std::lock_guard<std::mutex> g(Reg().m);
    auto& c = Reg().created;
    // Only created tables are searched; a handle from LoadAccelerators yields FALSE and its table
    // stays.
    for (auto it = c.begin(); it != c.end(); ++it)
        if (HandleOf(it->get()) == hAccel) {
            c.erase(it);
            return TRUE;
        }
    return FALSE;
}

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    if (!hAccelSrc)
        return 0;
    auto* t = reinterpret_cast<AccelTable*>(hAccelSrc);
    int n = (int)t->entries.size();
    // Without a buffer the result is the full count, which lets a caller size one first. With five
    // entries and room for three, three are copied and 3 is returned.
    if (!lpAccelDst)
        return n;
    n = std::min(n, cAccelEntries);
    for (int i = 0; i < n; ++i)
        lpAccelDst[i] = t->entries[i];
    return n;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (!hAccTable || !lpMsg || !IsWindow(hWnd))
        return 0;
    bool keyDown = lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN;
    bool charMsg = lpMsg->message == WM_CHAR || lpMsg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    BYTE mods = (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                (GetKeyState(VK_MENU) < 0 ? FALT : 0);
    auto* t = reinterpret_cast<AccelTable*>(hAccTable);
    for (const ACCEL& a : t->entries) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries answer key-down messages, the others answer character messages.
        if (virt ? !keyDown : !charMsg)
            continue;
        if (a.key != (WORD)lpMsg->wParam)
            continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is held
        // too.
        if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods)
            continue;
        // The first match wins, and the 1 in the high word marks an accelerator. No registry lock
        // is held, so the handler may load resources; returning at once means the table is not
        // read after the handler ran.
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

HINSTANCE AfxGetResourceHandle() { return g_resource; }
HINSTANCE AfxGetInstanceHandle() { return g_resource; }
HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR) { return g_resource; }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resource = hInstResource; }
