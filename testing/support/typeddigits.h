// Numbers as a user types them, and what they must give worked out in integers on their digits: the way a
// test states the word, the count or the text that a typed value stands for, whatever its binary form.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace typeddigits {

// digits / 10^decimals, and its text as typed ("0.005", "1234.565", "12").
struct Typed {
    int64_t digits;
    int decimals;
    std::string text;
};

inline int64_t Pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

inline Typed Make(int64_t digits, int decimals) {
    const int64_t scale = Pow10(decimals);
    std::string text = (digits < 0 ? "-" : "") + std::to_string(std::llabs(digits) / scale);
    if (decimals > 0) {
        const std::string part = std::to_string(std::llabs(digits) % scale);
        text += "." + std::string((size_t)decimals - part.size(), '0') + part;
    }
    return {digits, decimals, text};
}

// Numbers of 1 to 7 significant digits with `decimals` decimals: for each count of digits some spread
// over its range, and as many whose last digit is 5 (a half at one decimal fewer). Fixed, so that a
// failure names the same number every run.
inline std::vector<Typed> Table(int decimals, int perCount = 24) {
    std::vector<Typed> out;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int count = 1; count <= 7; ++count) {
        const int64_t low = count == 1 ? 1 : Pow10(count - 1), high = Pow10(count);
        for (int i = 0; i < perCount; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            int64_t digits = low + (int64_t)((state >> 17) % (uint64_t)(high - low));
            if (i % 2 == 1)
                digits = digits / 10 * 10 + 5; // a half at one decimal fewer
            if (digits < low)
                digits = 5;
            out.push_back(Make(digits, decimals));
        }
    }
    return out;
}

// Whether the float nearest the typed number reads back as it: the float's shortest decimal is the typed
// number, so that a float field holding it stands for it.
inline bool FloatHolds(const Typed& t) {
    const float f = std::strtof(t.text.c_str(), nullptr);
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, f);
    *end.ptr = 0;
    return std::strtod(text, nullptr) == std::strtod(t.text.c_str(), nullptr);
}

// The typed number x num / den x 10^places, rounded half away from zero, or truncated toward zero.
inline int64_t Scaled(const Typed& t, int64_t num, int64_t den, int places, bool round) {
    __extension__ typedef __int128 Wide;
    Wide n = (Wide)t.digits * num, d = (Wide)den;
    if (places >= t.decimals)
        n *= Pow10(places - t.decimals);
    else
        d *= Pow10(t.decimals - places);
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Wide magnitude = n < 0 ? -n : n;
    const Wide q = round ? (2 * magnitude + d) / (2 * d) : magnitude / d;
    return (int64_t)(n < 0 ? -q : q);
}
inline int64_t Rounded(const Typed& t, int64_t num, int64_t den, int places) {
    return Scaled(t, num, den, places, true);
}
inline int64_t Truncated(const Typed& t, int64_t num, int64_t den, int places) {
    return Scaled(t, num, den, places, false);
}

// The text of scaled / 10^places with that many decimals ("-12.35").
inline std::string FixedText(int64_t scaled, int places) {
    return Make(scaled, places).text;
}

} // namespace typeddigits
