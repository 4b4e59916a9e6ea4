// The program's own outline fonts. A call opens the file, checks the head (magic, version, metrics, a
// character table that lies wholly in the file) and reads what it was asked for; a character is found
// by a binary search over the sorted table, read at its entry's offset through the ring array's file
// form into a set of its own and handed to the caller only when the outline ended inside its record.
#include "userfont.h"

#include "fileio.h"

#include <algorithm>
#include <cstring>

using namespace ingestor_detail;

namespace {

struct OpenFont {
    CFile file;
    tagUSERFONTHEAD head{};
    ULONGLONG length = 0;
};

// Opens the file and checks its head and that its character table lies in it.
bool OpenFontFile(const CString& path, OpenFont& font) {
    if (path.IsEmpty() ||
        !OpenFile(font.file, path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    const tagUSERFONTHEAD& h = font.head;
    if (!FileLength(font.file, font.length) || !ReadExactAt(font.file, 0, &font.head, sizeof font.head) ||
        memcmp(h.szMagic, USERFONT_MAGIC, sizeof USERFONT_MAGIC) != 0 || h.dwVersion != USERFONT_VERSION ||
        h.tm.tmHeight <= 0 || h.tm.tmAscent < 0 || h.dwCharCount > USERFONT_MAX_CHARS ||
        h.wCharSetCount > USERFONT_MAX_CHARSETS ||
        sizeof h + (ULONGLONG)h.dwCharCount * sizeof(tagUSERFONTCHAR) > font.length) {
        CloseQuietly(font.file);
        return false;
    }
    return true;
}

// A text field of the head: up to its first zero, at most size - 1 bytes.
CString HeadText(const char* field, size_t size) {
    return CString(field, (int)strnlen(field, size - 1));
}

// The last backslash that is a character of its own, not the trail byte of a double-byte character.
int LastBackslash(const CString& path) {
    int last = -1;
    for (int i = 0; i < path.GetLength(); ++i) {
        if (IsDBCSLeadByte((BYTE)path[i]) && i + 1 < path.GetLength())
            ++i;
        else if (path[i] == '\\')
            last = i;
    }
    return last;
}

bool FindChar(OpenFont& font, uint32_t count, int code, tagUSERFONTCHAR& entry) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (!ReadExactAt(font.file, sizeof(tagUSERFONTHEAD) + (ULONGLONG)mid * sizeof entry, &entry,
                         sizeof entry))
            return false;
        if (entry.wCode == code)
            return true;
        if (entry.wCode < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

} // namespace

int ReadFontHead(const CString& file, TEXTMETRIC& tm, int) {
    OpenFont font;
    if (!OpenFontFile(file, font))
        return 0;
    tm = font.head.tm;
    return (int)font.head.dwCharCount;
}

int ReadNewFontWord(CRingArray& out, const CString& file, int code, int head) {
    OpenFont font;
    if (head <= 0 || code < 0 || code > 0xFFFF || !OpenFontFile(file, font))
        return -1;
    tagUSERFONTCHAR entry;
    if (!FindChar(font, std::min((uint32_t)head, font.head.dwCharCount), code, entry))
        return -1;
    const ULONGLONG start = entry.dwOffset, end = start + entry.dwSize;
    if (start < sizeof(tagUSERFONTHEAD) || end > font.length || !SeekTo(font.file, start))
        return -1;
    CRingArray rings;
    try {
        rings.LoadFrom(font.file);
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    if (font.file.GetPosition() > end)
        return -1;
    out.Add(rings);
    return entry.nAdvance > 0 ? entry.nAdvance : 0;
}

int GetFontCharSetArray(CWordArray& sets, const CString& file) {
    OpenFont font;
    if (!OpenFontFile(file, font))
        return 0;
    for (int i = 0; i < font.head.wCharSetCount; ++i)
        sets.Add(font.head.wCharSets[i]);
    return font.head.wCharSetCount;
}

BOOL GetFontGroupAndGroup(const CString& entry, CString& group, CString& name) {
    OpenFont font;
    if (OpenFontFile(entry, font)) {
        group = HeadText(font.head.szGroup, sizeof font.head.szGroup);
        name = HeadText(font.head.szName, sizeof font.head.szName);
        return TRUE;
    }
    CString path = entry;
    path.Replace('/', '\\');
    const int slash = LastBackslash(path);
    name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot > 0)
        name = name.Left(dot);
    const CString folder = slash > 0 ? path.Left(slash) : CString();
    group = folder.Mid(LastBackslash(folder) + 1);
    return FALSE;
}
