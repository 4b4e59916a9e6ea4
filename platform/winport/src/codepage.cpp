// Code page 936 conversions through iconv. Each thread keeps its own converters, so no conversion waits for
// another. Bytes that do not convert become '?' unless the caller asked for strict conversion.
#include "winport/codepage.h"
#include "winport/lasterror.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// The ANSI, OEM and thread code pages all count as 936. Null marks a page that is not supported,
// which the public conversions report as ERROR_INVALID_PARAMETER.
const char* IconvName(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case 936:
        return "CP936";
    case CP_UTF8:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// One cached converter per (from, to) pair and thread; (iconv_t)-1 when the pair is not supported.
iconv_t Converter(const char* from, const char* to) {
    struct Cache {
        std::map<std::pair<std::string, std::string>, iconv_t> map;
        ~Cache() {
            for (auto& [key, cd] : map)
                if (cd != (iconv_t)-1)
                    iconv_close(cd);
        }
    };
    // An iconv descriptor carries conversion state, so two threads must not use one at the same
    // time. The cache's destructor closes this thread's descriptors when the thread ends.
    thread_local Cache cache;
    auto key = std::make_pair(std::string(from), std::string(to));
    auto it = cache.map.find(key);
    // A failed iconv_open is stored as well, so an unsupported pair is not tried again on each
    // call.
    if (it == cache.map.end())
        it = cache.map.emplace(key, iconv_open(to, from)).first;
    else if (it->second != (iconv_t)-1)
        iconv(it->second, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return it->second;
}

// Converts `len` bytes; `unit` is the width of one input unit (skipped on a bad sequence) and `replacement`
// the output bytes written in its place. Returns false when the pair is unknown, or on bad input when strict.
bool Convert(const char* from, const char* to, const char* in, size_t len, size_t unit,
             const std::string& replacement, bool strict, std::string& out, bool* replaced = nullptr) {
    iconv_t cd = Converter(from, to);
    if (cd == (iconv_t)-1)
        return false;
    out.clear();
    char buf[1024];
    char* src = const_cast<char*>(in);
    size_t left = len;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        // iconv moves src and dst on even when it stops early, so the output made so far is kept
        // before the result is examined.
        out.append(buf, size_t(dst - buf));
        if (r != (size_t)-1)
            continue;
        // E2BIG only means that buf is full. The loop goes on from where src stopped, with the
        // whole buffer free again.
        if (errno == E2BIG)
            continue;
        // What remains is an invalid sequence or one cut off by the end of the input.
        if (strict)
            return false;
        if (replaced)
            *replaced = true;
        out += replacement;
        // One unit is dropped and the next is tried afresh, so a bad lead byte does not swallow
        // the byte after it. The minimum keeps left from running below zero.
        const size_t skip = std::min(unit, left);
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// One question mark in UTF-16LE. The length must be given, or the string would end before its zero
// byte.
const std::string kWideQuestion("?\0", 2);

} // namespace

UINT GetACP() { return 936; }
UINT GetOEMCP() { return 936; }

BOOL IsDBCSLeadByte(BYTE b) { return b >= 0x81 && b <= 0xFE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
    const char* name = IconvName(codePage);
    return (name && strcmp(name, "CP936") == 0) ? IsDBCSLeadByte(b) : FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars) {
    const char* name = IconvName(codePage);
    if (!name || !src || srcBytes == 0 || srcBytes < -1 || dstChars < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A length of -1 includes the terminator, so "AB" converts to 3 characters. With an explicit
    // length no terminator is added.
    const size_t len = srcBytes == -1 ? strlen(src) + 1 : size_t(srcBytes);
    std::string wide;
    if (!Convert(name, "UTF-16LE", src, len, 1, kWideQuestion, (flags & MB_ERR_INVALID_CHARS) != 0, wide)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const int chars = int(wide.size() / 2);
    // A destination size of 0 asks only for the length needed.
    if (dstChars == 0)
        return chars;
    // A buffer that is too small gets nothing at all, not a shortened text.
    if (!dst || chars > dstChars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(dst, wide.data(), wide.size());
    return chars;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
    const char* name = IconvName(codePage);
    if (!name || !src || srcChars == 0 || srcChars < -1 || dstBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t chars = 0;
    if (srcChars == -1) {
        while (src[chars])
            ++chars;
        ++chars;
    } else {
        chars = size_t(srcChars);
    }
    std::string mb;
    bool replaced = false;
    // Only the first byte of defaultChar is used, and a null or empty one falls back to a question
    // mark.
    const std::string repl = (defaultChar && *defaultChar) ? std::string(1, *defaultChar) : std::string("?");
    Convert("UTF-16LE", name, reinterpret_cast<const char*>(src), chars * 2, 2, repl, false, mb, &replaced);
    // Filled in before the size checks, so a call that only asks for the length also learns
    // whether characters were replaced.
    if (usedDefault)
        *usedDefault = replaced ? TRUE : FALSE;
    if (dstBytes == 0)
        return int(mb.size());
    if (!dst || int(mb.size()) > dstBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(dst, mb.data(), mb.size());
    return int(mb.size());
}

std::string winport::Utf8ToAcpString(const std::string& utf8) {
    std::string out;
    Convert("UTF-8", "CP936", utf8.data(), utf8.size(), 1, "?", false, out);
    return out;
}

std::string winport::AcpToUtf8(const std::string& acp) {
    std::string out;
    Convert("CP936", "UTF-8", acp.data(), acp.size(), 1, "?", false, out);
    return out;
}

const char* winport::Utf8ToAcp(const char* utf8) {
    static std::mutex lock;
    // Returned pointers stay valid because entries are never erased and an unordered_map does not
    // move its elements when it grows. The same text gives the same pointer on each call.
    static auto* texts = new std::unordered_map<std::string, std::string>(); // kept until exit
    if (!utf8)
        return "";
    std::lock_guard<std::mutex> hold(lock);
    auto it = texts->find(utf8);
    if (it == texts->end())
        it = texts->emplace(utf8, Utf8ToAcpString(utf8)).first;
    return it->second.c_str();
}
