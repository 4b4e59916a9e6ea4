// The 16-byte check of controller data files, folded at memory speed.
//
// The check is every byte handed in XORed into check[i mod 16], i counted from the first byte of the call;
// controller records are 16 bytes long, so a record's byte k always goes into check[k]. The bytes are folded
// 16 at a time into four running XORs (64 bytes a step), which the processor keeps up with as memory
// delivers them; the bytes past the last whole 16 are folded one at a time, as before. The result is the
// same as the plain byte loop for every length and alignment.
//
// FoldMoveRecords also raises highest to the largest speed-table index (the signed word at offset 12) of
// the records, in the same pass. FoldMoveRecordsAlongside folds long runs on a thread of their own while the
// caller writes them.
#pragma once

#include "movestruct.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace checkfold_detail {

#if defined(__SSE2__)
inline __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void XorInto(char* check, __m128i folded) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(check));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(check), _mm_xor_si128(c, folded));
}
#endif

} // namespace checkfold_detail

// Folds size bytes into the 16-byte check.
inline void FoldCheckBytes(char* check, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
#if defined(__SSE2__)
    using checkfold_detail::Load;
    if (size >= 16) {
        __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
        for (; i + 64 <= size; i += 64) {
            a0 = _mm_xor_si128(a0, Load(p + i));
            a1 = _mm_xor_si128(a1, Load(p + i + 16));
            a2 = _mm_xor_si128(a2, Load(p + i + 32));
            a3 = _mm_xor_si128(a3, Load(p + i + 48));
        }
        for (; i + 16 <= size; i += 16)
            a0 = _mm_xor_si128(a0, Load(p + i));
        checkfold_detail::XorInto(check, _mm_xor_si128(_mm_xor_si128(a0, a1), _mm_xor_si128(a2, a3)));
    }
#else
    if (size >= 16) {
        uint64_t lo = 0, hi = 0;
        for (; i + 16 <= size; i += 16) {
            uint64_t w[2];
            std::memcpy(w, p + i, 16);
            lo ^= w[0];
            hi ^= w[1];
        }
        uint64_t c[2];
        std::memcpy(c, check, 16);
        c[0] ^= lo;
        c[1] ^= hi;
        std::memcpy(check, c, 16);
    }
#endif
    for (; i < size; ++i)
        check[i % 16] ^= (char)p[i];
}

// Folds the records into the check and raises highest to the largest nSpeedIndex among them.
inline void FoldMoveRecords(char* check, const tagNEWMOVELINE* records, size_t count, int& highest) {
    static_assert(sizeof(tagNEWMOVELINE) == 16 && offsetof(tagNEWMOVELINE, nSpeedIndex) == 12);
    if (count == 0)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(records);
    int top;
#if defined(__SSE2__)
    using checkfold_detail::Load;
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    __m128i m0 = _mm_set1_epi16(INT16_MIN), m1 = m0, m2 = m0, m3 = m0;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v0 = Load(p + 16 * i), v1 = Load(p + 16 * i + 16), v2 = Load(p + 16 * i + 32),
                      v3 = Load(p + 16 * i + 48);
        a0 = _mm_xor_si128(a0, v0);
        a1 = _mm_xor_si128(a1, v1);
        a2 = _mm_xor_si128(a2, v2);
        a3 = _mm_xor_si128(a3, v3);
        m0 = _mm_max_epi16(m0, v0);
        m1 = _mm_max_epi16(m1, v1);
        m2 = _mm_max_epi16(m2, v2);
        m3 = _mm_max_epi16(m3, v3);
    }
    for (; i < count; ++i) {
        const __m128i v = Load(p + 16 * i);
        a0 = _mm_xor_si128(a0, v);
        m0 = _mm_max_epi16(m0, v);
    }
    checkfold_detail::XorInto(check, _mm_xor_si128(_mm_xor_si128(a0, a1), _mm_xor_si128(a2, a3)));
    // Word 6 of the records (offset 12) is the speed index.
    top = (int16_t)_mm_extract_epi16(_mm_max_epi16(_mm_max_epi16(m0, m1), _mm_max_epi16(m2, m3)), 6);
#else
    FoldCheckBytes(check, p, count * 16);
    top = records[0].nSpeedIndex;
    for (size_t i = 1; i < count; ++i)
        if (records[i].nSpeedIndex > top)
            top = records[i].nSpeedIndex;
#endif
    if (top > highest)
        highest = top;
}

// Records from this many bytes on are folded on a thread of their own while the caller writes them
// (FoldMoveRecordsAlongside): the check then costs the job no time of its own where memory can serve two
// readers at once. Below it, starting the thread would cost more than it saves.
inline constexpr size_t kFoldAlongsideBytes = size_t(4) << 20;

// Folds the records into the check and raises highest, as FoldMoveRecords, while work() runs on the calling
// thread; returns when both are done (an exception from work is passed on once the fold has ended). Long
// runs are folded on a thread of their own, short ones (or where no thread can be started) first, here.
template <class Work>
void FoldMoveRecordsAlongside(char* check, const tagNEWMOVELINE* records, size_t count, int& highest,
                              Work&& work) {
    if (count * sizeof(tagNEWMOVELINE) < kFoldAlongsideBytes) {
        FoldMoveRecords(check, records, count, highest);
        work();
        return;
    }
    char folded[16] = {};
    int top = INT_MIN;
    std::thread folder;
    try {
        folder = std::thread([&] { FoldMoveRecords(folded, records, count, top); });
    } catch (...) {
        FoldMoveRecords(check, records, count, highest);
        work();
        return;
    }
    try {
        work();
    } catch (...) {
        folder.join();
        throw;
    }
    folder.join();
    FoldCheckBytes(check, folded, sizeof folded);
    if (top > highest)
        highest = top;
}
