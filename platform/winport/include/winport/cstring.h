// CString: an 8-bit string of system code-page bytes.
//
// The object is one pointer to the characters; the length and capacity sit in a small header just before
// them, and an empty string points at a shared empty text that is never written. Copies are deep, so two
// CStrings never share a buffer and need no locking.
//
// Passing a CString to a `...` parameter: this compiler passes class objects that have a destructor to
// `...` by hidden reference, so the callee would see the address of a copy, not the text. The layer's own
// printf-style functions (Format, AppendFormat, TRACE, AfxFormat) are templates that turn each CString
// argument into its `const char*` before the call, so `s.Format("%s", other)` works as on Windows. Code that
// writes its own `...` function, or calls sprintf and friends, passes `(LPCTSTR)s` or `s.GetString()`;
// this header turns on -Wconditionally-supported for every file that includes it, so passing a CString
// itself to `...` is a compile warning rather than garbage at run time. (The same warning flags casts
// between function and object pointers: go through an integer, as in (FARPROC)(intptr_t)p.)
//
// Character rules: bytes 0x81..0xFE lead a double-byte character of code page 936 and the byte after a lead
// byte is its trail byte. Searching, replacing, trimming and case changes step over double-byte characters
// whole: a trail byte equal to '\\' or to an ASCII letter is never taken for one.
#pragma once

#include "winport/wintypes.h"

#include <cstdarg>
#include <cstring>
#include <type_traits>

#pragma GCC diagnostic warning "-Wconditionally-supported"

class CString;

namespace winport {

// Appends text formatted with the Windows printf rules to `out`: %ld, %li, %lu, %lx, %lX take 32-bit
// arguments, %I64d/%I64u/%I64x and %lld 64-bit ones, %Id and %zd pointer-sized ones, %hd 16-bit ones, %Lf is
// a double, %S and %ls are WCHAR texts; %n is refused (written as nothing). A NULL %s prints "(null)".
WINPORT_API void AppendFormatV(CString& out, const char* fmt, va_list ap);

// What a printf-style template passes on for one argument: the text of a CString, anything else as is.
inline const char* VarArg(const CString& s);
template <typename T> inline const T& VarArg(const T& v) { return v; }

} // namespace winport

class WINPORT_API CString {
public:
    CString() noexcept;
    CString(const CString& s);
    CString(CString&& s) noexcept;
    CString(const char* text); // NULL gives an empty string
    CString(const unsigned char* text) : CString(reinterpret_cast<const char*>(text)) {}
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    ~CString();

    CString& operator=(const CString& s);
    CString& operator=(CString&& s) noexcept;
    CString& operator=(const char* text);
    CString& operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }
    CString& operator=(char ch);
    CString& operator+=(const CString& s) { return Append(s.m_pchData, s.GetLength()); }
    CString& operator+=(const char* text) { return Append(text, text ? (int)strlen(text) : 0); }
    CString& operator+=(char ch) { return Append(&ch, 1); }

    int GetLength() const { return Header()->nDataLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();
    char GetAt(int i) const { return m_pchData[i]; }
    void SetAt(int i, char ch);
    char operator[](int i) const { return m_pchData[i]; }
    operator const char*() const { return m_pchData; }
    const char* GetString() const { return m_pchData; }

    // A writable buffer of at least minLength bytes plus a terminator; ReleaseBuffer ends the edit and takes
    // the length from newLength, or from the first zero byte when it is -1.
    char* GetBuffer(int minLength);
    char* GetBuffer() { return GetBuffer(GetLength()); }
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int length) { ReleaseBuffer(length); }
    void Preallocate(int length);
    void FreeExtra();
    char* LockBuffer() { return GetBuffer(); }
    void UnlockBuffer() {}

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const; // ASCII letters only
    int Collate(const char* text) const { return Compare(text); }
    int CollateNoCase(const char* text) const { return CompareNoCase(text); }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;
    CString Tokenize(const char* tokens, int& start) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char target);
    CString& Trim(const char* targets);
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);

    // Format and AppendFormat follow the Windows printf rules (see winport::AppendFormatV). The UINT forms
    // take the format from the string table.
    template <typename... A> void Format(const char* fmt, const A&... args) {
        CString out; // built apart: an argument may be this string's own text
        out.AppendFormatRaw(fmt, winport::VarArg(args)...);
        *this = static_cast<CString&&>(out);
    }
    template <typename... A> void Format(UINT formatId, const A&... args) {
        CString fmt;
        fmt.LoadString(formatId);
        Format(fmt.GetString(), args...);
    }
    template <typename... A> void AppendFormat(const char* fmt, const A&... args) {
        AppendFormatRaw(fmt, winport::VarArg(args)...);
    }
    void FormatV(const char* fmt, va_list ap);
    void AppendFormatV(const char* fmt, va_list ap) { winport::AppendFormatV(*this, fmt, ap); }

    // Loads string `id` from the string tables of the loaded modules (resource module first). FALSE and
    // an empty string when no module has it.
    BOOL LoadString(UINT id);

    CString& Append(const char* text, int length);

private:
    struct Data {
        int nDataLength;  // bytes, without the terminator
        int nAllocLength; // bytes that fit, without the terminator; 0 for the shared empty text
    };
    Data* Header() const { return reinterpret_cast<Data*>(m_pchData) - 1; }
    void Reserve(int length, bool keep);
    void SetLength(int length);
    void AppendFormatRaw(const char* fmt, ...);

    char* m_pchData; // first and only member: the text
};

static_assert(sizeof(CString) == sizeof(char*), "a CString is one pointer, as callers rely on");
static_assert(std::is_standard_layout_v<CString>);

inline const char* winport::VarArg(const CString& s) { return s.GetString(); }

WINPORT_API CString operator+(const CString& a, const CString& b);
WINPORT_API CString operator+(const CString& a, const char* b);
WINPORT_API CString operator+(const char* a, const CString& b);
WINPORT_API CString operator+(const CString& a, char b);
WINPORT_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

typedef CString CStringA;

// A printf-style formatting into a new CString, for code that wants the Windows rules without an object.
template <typename... A> CString AfxFormat(const char* fmt, const A&... args) {
    CString s;
    s.Format(fmt, args...);
    return s;
}
