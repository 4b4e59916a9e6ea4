// printf-style formatting with the Windows rules.
//
// The format is read one conversion at a time: flags, width (digits or '*'), precision ('.' then digits or
// '*'), a size prefix and the conversion letter. The argument is fetched with the width that the Windows
// rules give the prefix (none, 'l', 'I32': 32 bits; 'I64', 'll': 64 bits; 'I', 'z', 't', 'j': pointer
// size; 'h': 16 bits; 'hh': 8 bits; 'L' on a floating conversion: double), and the conversion is then
// rebuilt without its prefix and handed to the C library with an argument of the matching type, so the
// C library's own padding and rounding apply. '%n' writes nothing and consumes its pointer.
#include "winport/codepage.h"
#include "winport/cstring.h"

#include <cstdio>
#include <string>

namespace {

enum class Size { Default, Half, Char, Long, LongLong, Int64, Int32, Ptr, LongDouble };

void AppendPiece(CString& out, const char* spec, ...) {
    char small[256];
    va_list ap, ap2;
    va_start(ap, spec);
    va_copy(ap2, ap);
    const int n = vsnprintf(small, sizeof small, spec, ap);
    if (n >= 0 && n < (int)sizeof small) {
        out.Append(small, n);
    } else if (n > 0) {
        std::string big(size_t(n) + 1, '\0');
        vsnprintf(big.data(), big.size(), spec, ap2);
        out.Append(big.data(), n);
    }
    va_end(ap2);
    va_end(ap);
}

} // namespace

void winport::AppendFormatV(CString& out, const char* fmt, va_list apIn) {
    if (!fmt)
        return;
    va_list ap;
    va_copy(ap, apIn);
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            const char* q = p;
            while (*q && *q != '%')
                ++q;
            out.Append(p, int(q - p));
            p = q;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string spec = "%";
        while (*p && strchr("-+ #0", *p))
            spec += *p++;
        if (*p == '*') {
            spec += std::to_string(va_arg(ap, int));
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                spec += *p++;
        }
        if (*p == '.') {
            spec += *p++;
            if (*p == '*') {
                spec += std::to_string(va_arg(ap, int));
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    spec += *p++;
            }
        }
        Size size = Size::Default;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            size = Size::Int64, p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            size = Size::Int32, p += 3;
        } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
            size = Size::Ptr, ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            size = Size::LongLong, p += 2;
        } else if (*p == 'l' || *p == 'w') {
            size = Size::Long, ++p;
        } else if (p[0] == 'h' && p[1] == 'h') {
            size = Size::Char, p += 2;
        } else if (*p == 'h') {
            size = Size::Half, ++p;
        } else if (*p == 'L') {
            size = Size::LongDouble, ++p;
        }
        const char conv = *p;
        if (!conv) {
            out.Append(start, int(p - start)); // an unfinished conversion is kept as text
            break;
        }
        ++p;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const bool isSigned = conv == 'd' || conv == 'i';
            long long v;
            if (size == Size::Int64 || size == Size::LongLong || size == Size::Ptr)
                v = va_arg(ap, long long);
            else
                v = va_arg(ap, int);
            if (isSigned) {
                if (size == Size::Half)
                    v = (short)v;
                else if (size == Size::Char)
                    v = (signed char)v;
                else if (size != Size::Int64 && size != Size::LongLong && size != Size::Ptr)
                    v = (int)v;
            } else {
                if (size == Size::Half)
                    v = (unsigned short)v;
                else if (size == Size::Char)
                    v = (unsigned char)v;
                else if (size != Size::Int64 && size != Size::LongLong && size != Size::Ptr)
                    v = (unsigned int)v;
            }
            spec += "ll";
            spec += conv;
            if (isSigned)
                AppendPiece(out, spec.c_str(), v);
            else
                AppendPiece(out, spec.c_str(), (unsigned long long)v);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            spec += conv;
            AppendPiece(out, spec.c_str(), va_arg(ap, double));
            break;
        case 'c':
        case 'C': {
            const int v = va_arg(ap, int);
            if (conv == 'C' || size == Size::Long) {
                const WCHAR w = (WCHAR)v;
                char mb[8] = {0};
                const int n = WideCharToMultiByte(CP_ACP, 0, &w, 1, mb, sizeof mb - 1, nullptr, nullptr);
                spec += 's';
                AppendPiece(out, spec.c_str(), n > 0 ? mb : "?");
            } else {
                spec += 'c';
                AppendPiece(out, spec.c_str(), v);
            }
            break;
        }
        case 's':
        case 'S': {
            const void* v = va_arg(ap, const void*);
            spec += 's';
            if (!v) {
                AppendPiece(out, spec.c_str(), "(null)");
            } else if (conv == 'S' || size == Size::Long) {
                const WCHAR* w = static_cast<const WCHAR*>(v);
                const int need = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
                std::string mb(need > 0 ? need : 1, '\0');
                if (need > 0)
                    WideCharToMultiByte(CP_ACP, 0, w, -1, mb.data(), need, nullptr, nullptr);
                AppendPiece(out, spec.c_str(), mb.c_str());
            } else {
                AppendPiece(out, spec.c_str(), static_cast<const char*>(v));
            }
            break;
        }
        case 'p': { // as Windows prints it: all the digits of the address, upper case, no "0x"
            char hex[32];
            snprintf(hex, sizeof hex, "%0*llX", int(2 * sizeof(void*)),
                     (unsigned long long)(uintptr_t)va_arg(ap, void*));
            spec += 's';
            AppendPiece(out, spec.c_str(), hex);
            break;
        }
        case 'n':
            (void)va_arg(ap, void*);
            break;
        default:
            out.Append(start, int(p - start)); // unknown conversion: kept as written
            break;
        }
    }
    va_end(ap);
}
