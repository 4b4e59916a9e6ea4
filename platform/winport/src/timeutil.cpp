// Calendar conversions. Days between civil dates use the proleptic Gregorian day count (days from
// 1970-01-01); an OLE date is days from 1899-12-30, where for negative values the fraction counts
// forward from the day named by the integer part (so -1.25 is 29 December 1899, 06:00).
#include "winport/timeutil.h"

#include "winport/clock.h"
#include "realequal.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int64_t kFileTimeUnixOffset = 11644473600LL; // seconds from 1601-01-01 to 1970-01-01
constexpr int64_t kOleUnixOffsetDays = 25569;          // days from 1899-12-30 to 1970-01-01

// Counts years from March, so the leap day comes last and month lengths follow one formula. For 1
// January 1970, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
// 719468 gives 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Rounds toward minus infinity so that yoe stays within 0 to 399: year -1 gives era -1 and yoe
    // 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

std::tm TmFromUnixUtc(int64_t seconds) {
    time_t t = time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::tm TmFromUnixLocal(int64_t seconds) {
    time_t t = time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

SYSTEMTIME SystemTimeFromTm(const std::tm& tm, int ms) {
    return SYSTEMTIME{WORD(tm.tm_year + 1900), WORD(tm.tm_mon + 1), WORD(tm.tm_wday), WORD(tm.tm_mday),
                      WORD(tm.tm_hour),        WORD(tm.tm_min),     WORD(tm.tm_sec),  WORD(ms)};
}

// Accepts years 100 to 9999 and checks the day against the month's real length, so 29 February
// passes for 2000 but not for 1900. A leap second of 60 is refused.
bool ValidFields(int year, int month, int day, int hour, int minute, int second) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 100 || year > 9999 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= days;
}

// Does no range check: mktime normalises odd fields, so 31 April becomes 1 May. It returns -1 for
// a time it cannot represent.
int64_t LocalToUnix(int year, int month, int day, int hour, int minute, int second, int dst) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative dst leaves it to mktime to decide whether summer time applies; zero and positive
    // values become 0 and 1.
    tm.tm_isdst = dst < 0 ? -1 : dst > 0;
    return int64_t(mktime(&tm));
}

// Turns an OLE date into a plain count of days that can be added to and scaled. For -1.25 the
// whole part is -1 and the result -1 + 0.25 = -0.75. Values from zero up are the same in both
// forms.
double LinearFromDate(double dt) {
    if (dt >= 0)
        return dt;
    double ip = std::trunc(dt);
    return ip + (ip - dt);
}

// The inverse of LinearFromDate: -0.75 has floor -1 and lies 0.25 above it, giving -1.25.
double DateFromLinear(double x) {
    if (x >= 0)
        return x;
    double ip = std::floor(x);
    return ip - (x - ip);
}

} // namespace

void GetLocalTime(LPSYSTEMTIME time) {
    int64_t ms = winport::WallClockUnixMs();
    // Rounds down for times before 1970 so that the milliseconds left over stay within 0 to 999:
    // -1 ms becomes second -1 plus 999 ms.
    int64_t s = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    *time = SystemTimeFromTm(TmFromUnixLocal(s), int(ms - s * 1000));
}

void GetSystemTime(LPSYSTEMTIME time) {
    int64_t ms = winport::WallClockUnixMs();
    int64_t s = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    *time = SystemTimeFromTm(TmFromUnixUtc(s), int(ms - s * 1000));
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
    // No rounding down is needed here, because quotient and remainder share a sign and add up to
    // the exact time inside FileTimeFromUnix.
    int64_t ms = winport::WallClockUnixMs();
    *time = winport::FileTimeFromUnix(ms / 1000, (ms % 1000) * 1000000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
    // 1601 is where FILETIME counting begins. The day of the week is not looked at.
    if (!st || !ft || st->wYear < 1601 || st->wMilliseconds > 999 ||
        !ValidFields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond))
        return FALSE;
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *ft = winport::FileTimeFromUnix(seconds, int64_t(st->wMilliseconds) * 1000000);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
    if (!ft || !st)
        return FALSE;
    uint64_t ticks = (uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    // Values with the top bit set, which would be negative as signed numbers, are refused.
    if (ticks >> 63)
        return FALSE;
    int64_t seconds = int64_t(ticks / 10000000) - kFileTimeUnixOffset;
    *st = SystemTimeFromTm(TmFromUnixUtc(seconds), int(ticks % 10000000 / 10000));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
    int64_t s = winport::UnixFromFileTime(*utc);
    std::tm tm = TmFromUnixLocal(s);
    uint64_t ticks = (uint64_t(utc->dwHighDateTime) << 32) | utc->dwLowDateTime;
    // tm_gmtoff is seconds east of UTC at that instant. A negative offset wraps as unsigned, and
    // the addition then subtracts as intended.
    ticks += uint64_t(int64_t(tm.tm_gmtoff) * 10000000);
    *local = FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
    int64_t s = winport::UnixFromFileTime(*local);
    std::tm tm = TmFromUnixLocal(s);
    uint64_t ticks = (uint64_t(local->dwHighDateTime) << 32) | local->dwLowDateTime;
    ticks -= uint64_t(int64_t(tm.tm_gmtoff) * 10000000);
    *utc = FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    uint64_t x = (uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    uint64_t y = (uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace winport {

// Expands one specifier at a time through strftime, so that the '#' flag and unknown specifiers
// can be handled here. A null format gives an empty string.
std::string FormatTime(const char* format, const std::tm& fields) {
    std::string out;
    if (!format)
        return out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* start = p;
        bool noZeros = false;
        if (p[1] == '#') {
            noZeros = true;
            ++p;
        }
        char c = p[1];
        // The zero test must come first, since strchr would also find the terminator. Unknown
        // specifiers are copied as written, including '%' and any '#', and a lone '%' at the end
        // is kept.
        if (!c || !strchr("aAbBcdHIjmMpSUwWxXyYzZ%", c)) {
            out.append(start, size_t(p - start + (c ? 2 : 1)));
            if (!c)
                break;
            ++p;
            continue;
        }
        ++p;
        char spec[3] = {'%', c, 0};
        char buffer[128];
        size_t n = strftime(buffer, sizeof buffer, spec, &fields);
        std::string piece(buffer, n);
        if (noZeros && strchr("dHIjmMSUwWyY", c)) {
            size_t z = 0;
            // Stops before the last character, so %#d turns "05" into "5" while %#H leaves a "0"
            // for "00".
            while (z + 1 < piece.size() && piece[z] == '0')
                ++z;
            piece.erase(0, z);
        }
        out += piece;
    }
    return out;
}

// Nanoseconds may be negative, since the sum is formed as signed before the cast. Parts below 100
// ns are lost.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    uint64_t ticks = uint64_t((seconds + kFileTimeUnixOffset) * 10000000 + nanoseconds / 100);
    return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

// Drops the fraction by unsigned division, which rounds down even before 1970: one tick before
// that year gives -1, not 0.
int64_t UnixFromFileTime(const FILETIME& time) {
    uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return int64_t(ticks / 10000000) - kFileTimeUnixOffset;
}

} // namespace winport

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : m_time(LocalToUnix(year, month, day, hour, minute, second, dst)) {}

CTime::CTime(const SYSTEMTIME& t, int dst)
    : CTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, dst) {}

// The second argument is ignored: a FILETIME is taken as UTC, so no summer time choice arises.
CTime::CTime(const FILETIME& t, int) : m_time(winport::UnixFromFileTime(t)) {}

CTime CTime::GetCurrentTime() {
    int64_t ms = winport::WallClockUnixMs();
    // Rounds down as in GetLocalTime, so half a second before 1970 is second -1.
    return CTime(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

std::tm CTime::Local() const {
    return TmFromUnixLocal(m_time);
}
std::tm CTime::GetGmtTm() const {
    return TmFromUnixUtc(m_time);
}

// Milliseconds are 0 because m_time holds whole seconds.
BOOL CTime::GetAsSystemTime(SYSTEMTIME& time) const {
    time = SystemTimeFromTm(Local(), 0);
    return TRUE;
}

COleDateTime::COleDateTime(int64_t unixSeconds) {
    std::tm tm = TmFromUnixLocal(unixSeconds);
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& t) {
    SetDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return COleDateTime(st);
}

// Returns 0 on success. Bad fields return 1 and leave the object at day 0 with status invalid, so
// callers that ignore the result, such as the constructors, still record the failure.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (!ValidFields(year, month, day, hour, minute, second)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    double days = double(DaysFromCivil(year, unsigned(month), unsigned(day)) + kOleUnixOffsetDays);
    // The time of day is added on the linear scale and converted last. For 29 December 1899,
    // 06:00, days is -1, the sum -0.75 and the stored date -1.25.
    m_dt = DateFromLinear(days + (hour * 3600 + minute * 60 + second) / 86400.0);
    m_status = valid;
    return 0;
}

std::tm COleDateTime::Fields() const {
    // The scale must be linear before multiplying into seconds. The half-range limits below leave
    // room to subtract the day offset without overflow.
    double linear = LinearFromDate(m_dt);
    // The nearest second; a date far out is held within half the range, one not a number is day 0 (30
    // December 1899).
    int64_t seconds = WholeWithin<int64_t>(linear * 86400.0, WHOLE_ROUND, INT64_MIN / 2, INT64_MAX / 2, 0) -
                      kOleUnixOffsetDays * 86400;
    return TmFromUnixUtc(seconds); // an OLE date carries no zone: its fields are taken as they stand
}

bool COleDateTime::operator==(const COleDateTime& o) const {
    return ExactlyEqual(m_dt, o.m_dt);
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
    // An invalid date leaves the caller's structure untouched.
    if (m_status != valid)
        return FALSE;
    time = SystemTimeFromTm(Fields(), 0);
    return TRUE;
}

COleDateTime COleDateTime::operator+(COleDateTimeSpan s) const {
    // Adding to m_dt directly would go wrong before day 0. For -1.25 plus half a day, the linear
    // sum is -0.25, stored as -1.75, which is 18:00 on the same day; a direct sum of -0.75 would
    // mean 30 December.
    COleDateTime r(DateFromLinear(LinearFromDate(m_dt) + s.m_span));
    // The sum keeps the left operand's status, so an invalid date stays invalid.
    r.m_status = m_status;
    return r;
}
