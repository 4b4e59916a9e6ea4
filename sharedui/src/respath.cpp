// The language folder, the full paths of the INI and dialog-parameter files, and the INI readers.
#include "folders.h"
#include "shareduibase.h"
#include "syspara.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// GetINIFileName and GetDlgParaFileName take these names when the caller passes an empty one.
constexpr const char* kDefaultIniName = "Morlax3D.ini";
constexpr const char* kDefaultDlgParaName = "dlgPara.dat";
constexpr DWORD kIniKeyListSize = 8192;      // key list of GetININameString
constexpr DWORD kIniValueKeyListSize = 4095; // key list of GetININameValue

// Reads the section's key list (listSize bytes) and hands each key with its text, in file order, to add.
template <class AddValue>
void ForEachIniKey(const CString& file, const char* section, DWORD listSize, AddValue add) {
    // With a null section GetPrivateProfileString lists the file's section names, which the loop
    // below would take for keys.
    if (!section)
        return;
    std::vector<char> keysList(listSize, 0);
    // A null key asks for all key names, each zero-terminated, with one more zero behind the last.
    // A list longer than listSize is cut short, so the keys past it are not handed on.
    GetPrivateProfileString(section, nullptr, "", keysList.data(), listSize, file);
    for (const char* key = keysList.data(); *key; key += strlen(key) + 1) {
        char value[INI_LIST_VALUE_MAX + 1] = {};
        GetPrivateProfileString(section, key, "", value, sizeof value, file);
        add(key, value);
    }
}

} // namespace

void GetResPath(CString& out) {
    CString file;
    GetSystemParaFileName(file);
    std::array<BYTE, GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)> block{};
    // On a failed read, as on a number outside 0 to 2, out keeps what the caller put in it.
    if (!ReadSystemPara(file, SYSPARA_LANGUAGE_BLOCK, block.data()))
        return;
    int32_t language = 0;
    memcpy(&language, block.data() + SYSPARA_LANGUAGE_OFFSET, sizeof language);
    switch (language) {
    case 0:
        out = "\\chs";
        break;
    case 1:
        out = "\\cht";
        break;
    case 2:
        out = "\\English";
        break;
    default:
        break;
    }
}

void GetINIFileName(CString& name) {
    if (name.IsEmpty())
        name = kDefaultIniName;
    name = sharedui::LanguageFile(name);
}

int GetDlgParaFileName(CString& name) {
    if (name.IsEmpty())
        name = kDefaultDlgParaName;
    name = sharedui::LanguageFile(name);
    const std::vector<BYTE> zeros(DLGPARA_FILE_SIZE, 0);
    sharedui::CreateMissingFile(name, zeros.data(), (UINT)zeros.size());
    return 0;
}

int GetINIValue(const CString& file, const CString& section, const CString& key) {
    // A missing key gives INI_MISSING_VALUE, so a key that holds that same number looks missing
    // too.
    return (int)GetPrivateProfileInt(section, key, INI_MISSING_VALUE, file);
}

int GetINIString(const CString& file, const CString& section, const char* key, char* out) {
    // The buffer behind out must hold INI_STRING_MAX + 1 chars. A missing key leaves it empty and
    // returns 0.
    return (int)GetPrivateProfileString(section, key, "", out, INI_STRING_MAX + 1, file);
}

void GetININameString(const CString& file, const char* section, CStringArray& values, CStringArray& keys) {
    values.RemoveAll();
    keys.RemoveAll();
    ForEachIniKey(file, section, kIniKeyListSize, [&](const char* key, const char* value) {
        // Both arrays grow together, so keys[i] belongs to values[i].
        keys.Add(key);
        values.Add(value);
    });
}

void GetININameValue(const CString& file, const char* section, CWordArray& values, CStringArray& keys) {
    values.RemoveAll();
    keys.RemoveAll();
    ForEachIniKey(file, section, kIniValueKeyListSize, [&](const char* key, const char* value) {
        keys.Add(key);
        // The cast keeps the low 16 bits: "70000" is stored as 4464 and "-1" as 65535. Text that
        // does not start with a number gives 0.
        values.Add((WORD)atoi(value));
    });
}
