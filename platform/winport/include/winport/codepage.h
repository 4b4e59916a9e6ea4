// The system code page. Texts are 8-bit strings in code page 936 (GBK): a byte 0x81..0xFE leads a
// double-byte character, everything below 0x80 is ASCII. Conversions to and from UTF-16 and UTF-8 go
// through iconv.
#pragma once

#include "winport/wintypes.h"

#include <string>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#endif

WINPORT_API UINT GetACP();   // 936
WINPORT_API UINT GetOEMCP(); // 936
WINPORT_API BOOL IsDBCSLeadByte(BYTE b);
WINPORT_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);

// As on Windows: src length -1 means up to and including the terminator; a zero destination size asks for
// the size needed. Invalid input becomes '?' (U+003F), or fails with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS; a short destination fails with ERROR_INSUFFICIENT_BUFFER.
WINPORT_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                                    int dstChars);
WINPORT_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                                    int dstBytes, LPCSTR defaultChar, LPBOOL usedDefault);

namespace winport {

// Code-page bytes of a UTF-8 text, converted once and kept for the life of the program: the way the sources
// write Chinese texts ("是" in UTF-8 in the source, code-page bytes at run time). Equal texts share one
// result; the pointer stays valid until exit. A character that the code page lacks becomes '?'.
WINPORT_API const char* Utf8ToAcp(const char* utf8);

// The same conversion into a new string, and the way back (for fonts, logs and tests).
WINPORT_API std::string Utf8ToAcpString(const std::string& utf8);
WINPORT_API std::string AcpToUtf8(const std::string& acp);

} // namespace winport
