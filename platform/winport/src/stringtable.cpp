/*
 * Keeps string resources in memory, one table of id and text for each module, and answers string
 * loads from them. Registration converts the UTF-8 texts to the ANSI code page once, so lookups
 * only copy. The table under the null module is the last resort of every lookup.
 * CString::LoadString searches the resource handle and the library chain before it, while the
 * plain LoadString asks just the given module. One lock guards all tables.
 */
#include "winport/stringtable.h"
#include "winport/codepage.h"
#include "winport/extension.h"
#include "winport/resources.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<HMODULE, std::map<UINT, CString>>& Tables() {
    // Allocated on first use and never deleted, so static objects elsewhere can register or look
    // up strings while the program starts or ends.
    static auto* tables = new std::map<HMODULE, std::map<UINT, CString>>();
    return *tables;
}

// The caller holds g_lock. text is left alone when nothing is found.
bool FindIn(HMODULE module, UINT id, CString& text) {
    auto t = Tables().find(module);
    if (t == Tables().end())
        return false;
    auto s = t->second.find(id);
    if (s == t->second.end())
        return false;
    text = s->second;
    return true;
}

} // namespace

void winport::RegisterStringTable(HMODULE module, const StringTableEntry* entries, size_t count) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Entries are merged into the module's table, and a later one with the same id replaces the
    // earlier. A null text is stored as an empty string, which still counts as found.
    auto& table = Tables()[module];
    for (size_t i = 0; i < count; ++i)
        table[entries[i].id] = Utf8ToAcpString(entries[i].utf8 ? entries[i].utf8 : "").c_str();
}

void winport::RegisterStringTable(HMODULE module, std::initializer_list<StringTableEntry> entries) {
    RegisterStringTable(module, entries.begin(), entries.size());
}

void winport::UnregisterStringTable(HMODULE module) {
    std::lock_guard<std::mutex> hold(g_lock);
    Tables().erase(module);
}

BOOL winport::FindModuleString(HMODULE module, UINT id, CString& text) {
    std::lock_guard<std::mutex> hold(g_lock);
    return FindIn(module, id, text) || FindIn(nullptr, id, text);
}

BOOL winport::FindString(UINT id, CString& text) {
    // The search order is built before g_lock is taken, so no outside call for it runs under the
    // lock.
    std::vector<HMODULE> order;
    order.push_back(AfxGetResourceHandle());
    for (HMODULE m : GetLibraryChain())
        order.push_back(m);
    order.push_back(nullptr);
    std::lock_guard<std::mutex> hold(g_lock);
    for (HMODULE m : order)
        if (FindIn(m, id, text))
            return TRUE;
    return FALSE;
}

BOOL CString::LoadString(UINT id) {
    // Without a match this string becomes empty; its old text does not survive.
    CString text;
    const BOOL found = winport::FindString(id, text);
    *this = static_cast<CString&&>(text);
    return found;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxChars) {
    if (!buffer || maxChars <= 0)
        return 0;
    CString text;
    if (!winport::FindModuleString(module, id, text)) {
        buffer[0] = '\0';
        return 0;
    }
    // With maxChars 5, "Window" is cut to "Wind" and 4 is returned; the closing zero is not
    // counted.
    const int n = std::min(text.GetLength(), maxChars - 1);
    memcpy(buffer, text.GetString(), size_t(n));
    buffer[n] = '\0';
    return n;
}
