/*
 * Implements a byte string whose text may mix single-byte and double-byte characters; lengths and
 * indexes count bytes, not characters. An owned text lies directly after its length and capacity
 * in one malloc block, and m_pchData points at the text itself. Changes made in the buffer go
 * through Reserve, then the bytes, then SetLength, which restores the closing zero. Several other
 * changes build a second CString and swap pointers, so the old buffer is freed when that temporary
 * dies. Searches and edits that depend on character borders walk forward from the start by
 * CharLen, because a trail byte cannot be recognised on its own.
 */
#include "winport/cstring.h"
#include "winport/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// The shared empty text: a header with capacity 0 and one zero byte. Nothing ever writes to it, because
// every writer first reserves an owned buffer.
struct EmptyText {
    int nDataLength;
    int nAllocLength;
    char text[8];
};
EmptyText g_empty = {0, 0, {0}};

// Comparing m_pchData with this address is how the members tell the shared text from an owned
// buffer. The shared one must not be passed to free.
char* EmptyData() { return g_empty.text; }

bool IsLead(char c) { return IsDBCSLeadByte((BYTE)c); }

// Length of the character that starts at p: 2 for a lead byte followed by a trail byte, else 1.
int CharLen(const char* p) { return (IsLead(*p) && p[1] != '\0') ? 2 : 1; }

// Compares whole characters, so a single-byte member of the set cannot match half of a double-byte
// one. A null set contains nothing.
bool InSet(const char* p, int len, const char* set) {
    if (!set)
        return false;
    for (const char* s = set; *s; s += CharLen(s)) {
        const int sl = CharLen(s);
        if (sl == len && memcmp(s, p, len) == 0)
            return true;
    }
    return false;
}

// Changes a to z only, whatever the locale, so bytes of 0x80 and above pass through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

int ClampCount(int count) { return count < 0 ? 0 : count; }

} // namespace

CString::CString() noexcept : m_pchData(EmptyData()) {}

// Copies the bytes; two strings never share an owned buffer, so writing to one cannot alter the
// other.
CString::CString(const CString& s) : m_pchData(EmptyData()) { Append(s.m_pchData, s.GetLength()); }

// The source is pointed back at the shared empty text; otherwise both destructors would free the
// same block.
CString::CString(CString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = EmptyData(); }

CString::CString(const char* text) : m_pchData(EmptyData()) {
    if (text)
        Append(text, (int)strlen(text));
}

CString::CString(const char* text, int length) : m_pchData(EmptyData()) {
    if (text && length > 0)
        Append(text, length);
}

CString::CString(char ch, int repeat) : m_pchData(EmptyData()) {
    if (repeat > 0) {
        Reserve(repeat, false);
        memset(m_pchData, ch, repeat);
        SetLength(repeat);
    }
}

CString::~CString() {
    if (m_pchData != EmptyData())
        free(Header());
}

CString& CString::operator=(const CString& s) {
    if (this != &s) {
        // The buffer is kept, so Append can reuse it when its capacity is large enough.
        SetLength(0);
        Append(s.m_pchData, s.GetLength());
    }
    return *this;
}

// The old text passes to s and is freed with it, or when s is next changed in a way that frees it.
CString& CString::operator=(CString&& s) noexcept {
    if (this != &s)
        std::swap(m_pchData, s.m_pchData);
    return *this;
}

CString& CString::operator=(const char* text) {
    if (!text) {
        Empty();
        return *this;
    }
    // The text may lie inside this string's own buffer: copy it first.
    CString copy(text, (int)strlen(text));
    std::swap(m_pchData, copy.m_pchData);
    return *this;
}

CString& CString::operator=(char ch) {
    SetLength(0);
    return Append(&ch, 1);
}

// Grows the owned buffer to hold `length` bytes; keep says whether the current text must survive.
void CString::Reserve(int length, bool keep) {
    Data* h = Header();
    // The shared text fails this test even for length 0, so after Reserve the string owns a
    // writable buffer.
    if (m_pchData != EmptyData() && h->nAllocLength >= length)
        return;
    int alloc = std::max(length, 15);
    // Growing by at least half keeps repeated appends from reallocating each time: with capacity
    // 15 and 16 bytes needed, the new capacity is 15 + 7 = 22.
    if (m_pchData != EmptyData())
        alloc = std::max(alloc, h->nAllocLength + h->nAllocLength / 2);
    // The extra byte holds the closing zero, which nAllocLength does not count. Nothing has
    // changed yet, so the old text survives if the allocation throws.
    Data* n = static_cast<Data*>(malloc(sizeof(Data) + alloc + 1));
    if (!n)
        throw std::bad_alloc();
    n->nAllocLength = alloc;
    n->nDataLength = 0;
    char* text = reinterpret_cast<char*>(n + 1);
    text[0] = '\0';
    if (keep && m_pchData != EmptyData()) {
        memcpy(text, m_pchData, h->nDataLength + 1);
        n->nDataLength = h->nDataLength;
    }
    if (m_pchData != EmptyData())
        free(h);
    m_pchData = text;
}

// The length must not exceed the reserved capacity, as nothing is checked here. Callers reserve
// first or only shorten the text.
void CString::SetLength(int length) {
    if (m_pchData == EmptyData())
        return; // an empty text stays the shared one
    Header()->nDataLength = length;
    m_pchData[length] = '\0';
}

CString& CString::Append(const char* text, int length) {
    if (!text || length <= 0)
        return *this;
    const int old = GetLength();
    // Reserve may free the buffer that text points into, so a piece of this string is copied out
    // first. The copy has its own buffer, so the second call does not come back here.
    if (text >= m_pchData && text <= m_pchData + old) {
        CString copy(text, length); // appending a piece of itself
        return Append(copy.m_pchData, length);
    }
    Reserve(old + length, true);
    memcpy(m_pchData + old, text, length);
    SetLength(old + length);
    return *this;
}

// Gives the memory back, unlike SetLength(0), which keeps the buffer.
void CString::Empty() {
    if (m_pchData != EmptyData()) {
        free(Header());
        m_pchData = EmptyData();
    }
}

void CString::SetAt(int i, char ch) {
    if (i >= 0 && i < GetLength())
        m_pchData[i] = ch;
}

// The length stays as it was, so a caller that changes it by writing must call ReleaseBuffer. The
// pointer holds only until the buffer is next replaced or freed.
char* CString::GetBuffer(int minLength) {
    Reserve(std::max(minLength, GetLength()), true);
    return m_pchData;
}

// Sets the length at once; when the text grows, the bytes past the old end are not initialised and
// the caller must fill them.
char* CString::GetBufferSetLength(int length) {
    length = ClampCount(length);
    Reserve(length, true);
    SetLength(length);
    return m_pchData;
}

// A negative length means the text is measured up to its first zero. The search and the result are
// both limited to the capacity, so a buffer filled without a closing zero still gets one.
void CString::ReleaseBuffer(int newLength) {
    if (m_pchData == EmptyData())
        return;
    const int alloc = Header()->nAllocLength;
    if (newLength < 0)
        newLength = (int)strnlen(m_pchData, alloc);
    SetLength(std::min(newLength, alloc));
}

void CString::Preallocate(int length) { Reserve(length, true); }

void CString::FreeExtra() {
    if (IsEmpty()) {
        Empty();
        return;
    }
    // The copy reserves only what the text needs, though at least 15 bytes.
    CString copy(m_pchData, GetLength());
    std::swap(m_pchData, copy.m_pchData);
}

int CString::Compare(const char* text) const { return strcmp(m_pchData, text ? text : ""); }

int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pchData);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        // Bytes are compared as unsigned values, so those of 0x80 and above sort after ASCII.
        const int ca = (unsigned char)AsciiLower((char)*a), cb = (unsigned char)AsciiLower((char)*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength() - std::max(first, 0)); }

// Out-of-range arguments are clamped: on "hello", Mid(3, 10) takes first 3 and count 2 and gives
// "lo". Clamping first before count keeps the subtraction from going negative.
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_pchData + first, count);
}

CString CString::Left(int count) const { return CString(m_pchData, std::clamp(count, 0, GetLength())); }

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_pchData + GetLength() - count, count);
}

CString CString::SpanIncluding(const char* charSet) const {
    const char* p = m_pchData;
    while (*p && InSet(p, CharLen(p), charSet))
        p += CharLen(p);
    return CString(m_pchData, int(p - m_pchData));
}

CString CString::SpanExcluding(const char* charSet) const {
    const char* p = m_pchData;
    while (*p && !InSet(p, CharLen(p), charSet))
        p += CharLen(p);
    return CString(m_pchData, int(p - m_pchData));
}

// Skips leading delimiters, so runs of them give no empty tokens. For "a,b" split at ",", the
// calls return "a" with start 2, then "b" with start 3, then an empty string with start -1.
// Callers should therefore test start after the call that follows the last token.
CString CString::Tokenize(const char* tokens, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    const char* p = m_pchData + start;
    while (*p && InSet(p, CharLen(p), tokens))
        p += CharLen(p);
    if (!*p) {
        start = -1;
        return CString();
    }
    const char* end = p;
    while (*end && !InSet(end, CharLen(end), tokens))
        end += CharLen(end);
    start = int(end - m_pchData) + (*end ? 1 : 0);
    return CString(p, int(end - p));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    // The walk begins at the text's start, not at start, so that an offset inside a double-byte
    // character cannot make its trail byte look like a match.
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (p - m_pchData >= start && *p == ch && CharLen(p) == 1)
            return int(p - m_pchData);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const {
    // A start equal to the length is allowed here, unlike in the single-character search, so an
    // empty sub is found at the end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t n = strlen(sub);
    for (const char* p = m_pchData;; p += CharLen(p)) {
        if (p - m_pchData >= start && strncmp(p, sub, n) == 0)
            return int(p - m_pchData);
        if (!*p)
            return -1;
    }
}

int CString::ReverseFind(char ch) const {
    int found = -1;
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (*p == ch && CharLen(p) == 1)
            found = int(p - m_pchData);
    }
    return found;
}

int CString::FindOneOf(const char* charSet) const {
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (InSet(p, CharLen(p), charSet))
            return int(p - m_pchData);
    }
    return -1;
}

CString& CString::MakeUpper() {
    // Only the first byte of a character is touched; a trail byte may have the value of an ASCII
    // letter, and changing it would turn the character into another.
    for (char* p = m_pchData; *p; p += CharLen(p))
        *p = AsciiUpper(*p);
    return *this;
}

CString& CString::MakeLower() {
    for (char* p = m_pchData; *p; p += CharLen(p))
        *p = AsciiLower(*p);
    return *this;
}

// Reverses the characters, keeping each double-byte character's two bytes in order.
CString& CString::MakeReverse() {
    CString out;
    out.Reserve(GetLength(), false);
    int w = GetLength();
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        const int l = CharLen(p);
        // Fills from the end: in a 4-byte text of "a", a double-byte character and "b", these land
        // at offsets 3, 1 and 0.
        w -= l;
        memcpy(out.m_pchData + w, p, l);
    }
    out.SetLength(GetLength());
    std::swap(m_pchData, out.m_pchData);
    return *this;
}

int CString::Replace(char oldCh, char newCh) {
    int n = 0;
    for (char* p = m_pchData; *p; p += CharLen(p)) {
        if (*p == oldCh && CharLen(p) == 1) {
            *p = newCh;
            ++n;
        }
    }
    // Written zeros end the text early, so the length is measured again; n still counts the
    // replacements past the first zero.
    if (newCh == '\0' && n > 0)
        ReleaseBuffer();
    return n;
}

// Matches are taken left to right without overlap, and inserted text is not searched again:
// replacing "aa" by "b" in "aaa" gives "ba" and returns 1. A null newText deletes the matches.
int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText)
        return 0;
    const int oldLen = (int)strlen(oldText);
    const int newLen = newText ? (int)strlen(newText) : 0;
    CString out;
    int n = 0;
    const char* p = m_pchData;
    while (*p) {
        if (strncmp(p, oldText, oldLen) == 0) {
            out.Append(newText, newLen);
            p += oldLen;
            ++n;
        } else {
            out.Append(p, CharLen(p));
            p += CharLen(p);
        }
    }
    if (n > 0)
        std::swap(m_pchData, out.m_pchData);
    return n;
}

int CString::Remove(char ch) {
    int n = 0;
    char* w = m_pchData;
    for (const char* p = m_pchData; *p;) {
        const int l = CharLen(p);
        if (l == 1 && *p == ch) {
            ++n;
        } else {
            // Compacts in place; w never passes p, so unread bytes are not overwritten.
            memmove(w, p, l);
            w += l;
        }
        p += l;
    }
    if (n > 0)
        SetLength(int(w - m_pchData));
    return n;
}

int CString::Insert(int index, char ch) { return Insert(index, CString(ch, 1)); }

int CString::Insert(int index, const char* text) {
    const int len = text ? (int)strlen(text) : 0;
    index = std::clamp(index, 0, GetLength());
    if (len > 0) {
        // Building a separate string lets text point into this one, since the old buffer stays
        // intact until the swap.
        CString out(m_pchData, index);
        out.Append(text, len);
        out.Append(m_pchData + index, GetLength() - index);
        std::swap(m_pchData, out.m_pchData);
    }
    return GetLength();
}

int CString::Delete(int index, int count) {
    index = std::max(index, 0);
    if (index < GetLength() && count > 0) {
        count = std::min(count, GetLength() - index);
        // On "hello", Delete(1, 3) moves the one remaining byte from offset 4 to 1, and SetLength
        // then closes the text as "ho".
        memmove(m_pchData + index, m_pchData + index + count, GetLength() - index - count);
        SetLength(GetLength() - count);
    }
    return GetLength();
}

namespace {
const char kSpaces[] = " \t\r\n\v\f";
}

// Trimming the right end first leaves fewer bytes for TrimLeft to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
CString& CString::TrimLeft() { return TrimLeft(kSpaces); }
CString& CString::TrimRight() { return TrimRight(kSpaces); }

CString& CString::TrimLeft(char target) {
    const char set[2] = {target, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(char target) {
    const char set[2] = {target, 0};
    return TrimRight(set);
}

CString& CString::TrimLeft(const char* targets) {
    const char* p = m_pchData;
    while (*p && InSet(p, CharLen(p), targets))
        p += CharLen(p);
    if (p != m_pchData)
        Delete(0, int(p - m_pchData));
    return *this;
}

CString& CString::TrimRight(const char* targets) {
    // Marks the end of the last character not in targets. For "a b  " it stops after "b", so the
    // length becomes 3 and the inner space stays.
    const char* keepEnd = m_pchData;
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (!InSet(p, CharLen(p), targets))
            keepEnd = p + CharLen(p);
    }
    if (keepEnd != m_pchData + GetLength())
        SetLength(int(keepEnd - m_pchData));
    return *this;
}

void CString::FormatV(const char* fmt, va_list ap) {
    // Formatting into a separate string keeps arguments that point into this text valid until the
    // result is complete.
    CString out;
    winport::AppendFormatV(out, fmt, ap);
    std::swap(m_pchData, out.m_pchData);
}

void CString::AppendFormatRaw(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    winport::AppendFormatV(*this, fmt, ap);
    va_end(ap);
}

CString operator+(const CString& a, const CString& b) {
    CString s(a);
    s += b;
    return s;
}

CString operator+(const CString& a, const char* b) {
    CString s(a);
    s += b;
    return s;
}

CString operator+(const char* a, const CString& b) {
    CString s(a);
    s += b;
    return s;
}

CString operator+(const CString& a, char b) {
    CString s(a);
    s += b;
    return s;
}

CString operator+(char a, const CString& b) {
    CString s(a, 1);
    s += b;
    return s;
}
