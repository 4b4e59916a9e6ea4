// Calendar time on the layer's wall clock (clock.h): SYSTEMTIME and FILETIME with the Win32 calls,
// CTime and CTimeSpan (seconds since 1970), COleDateTime and COleDateTimeSpan (days since 30 December
// 1899 as a double). Local time follows the process's time zone (TZ).
//
// Format follows the C run-time strftime rules in the "C" locale, with the Windows "#" flag: "%#d",
// "%#m", "%#H", ... drop leading zeros. An unknown conversion is copied as it stands.
#pragma once

#include "winport/cstring.h"
#include "winport/wintypes.h"

#include <ctime>
#include <string>

// Eight 16-bit fields with no padding, which is why the size must stay 16 bytes: a field that is
// added, widened or removed stops the build at the assertion below.
struct SYSTEMTIME {
    WORD wYear;         // offset 0
    WORD wMonth;        // offset 2, 1 = January
    WORD wDayOfWeek;    // offset 4, 0 = Sunday
    WORD wDay;          // offset 6
    WORD wHour;         // offset 8
    WORD wMinute;       // offset 10
    WORD wSecond;       // offset 12
    WORD wMilliseconds; // offset 14
};
typedef SYSTEMTIME* LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-nanosecond intervals since 1 January 1601 UTC.
struct FILETIME {
    // The two halves form one 64-bit count, high * 2^32 + low: high 1 and low 0 is 4294967296
    // intervals, about 429.5 seconds.
    DWORD dwLowDateTime;  // offset 0
    DWORD dwHighDateTime; // offset 4
};
typedef FILETIME* LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

// Whole days plus the time of day as a fraction: 1.5 is noon on 31 December 1899.
typedef double DATE;

WINPORT_API void GetLocalTime(LPSYSTEMTIME time);
WINPORT_API void GetSystemTime(LPSYSTEMTIME time);
WINPORT_API void GetSystemTimeAsFileTime(LPFILETIME time);
WINPORT_API BOOL SystemTimeToFileTime(const SYSTEMTIME* system, LPFILETIME file);
WINPORT_API BOOL FileTimeToSystemTime(const FILETIME* file, LPSYSTEMTIME system);
WINPORT_API BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
WINPORT_API BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);
WINPORT_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace winport {
// strftime with the rules above.
WINPORT_API std::string FormatTime(const char* format, const std::tm& fields);
// Unix seconds <-> FILETIME.
WINPORT_API FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds = 0);
// The result has whole seconds only, so a fraction of a second in the FILETIME is lost. The epochs
// lie 11644473600 seconds apart, so Unix 0 is 116444736000000000 intervals.
WINPORT_API int64_t UnixFromFileTime(const FILETIME& time);
} // namespace winport

// Holds one signed count of seconds, which the getters split by integer division. 93784 seconds
// give 1 day, 2 hours, 3 minutes and 4 seconds, while GetTotalHours gives 26.
class WINPORT_API CTimeSpan {
public:
    CTimeSpan() = default;
    // Must stay implicit: the operators here and in CTime return a plain int64_t that becomes a
    // span through this constructor.
    CTimeSpan(int64_t seconds) : m_timeSpan(seconds) {}
    // The cast of days makes the whole sum 64-bit; 30000 days are already 2592000000 seconds, too
    // many for 32 bits. Parts are not range-checked but carried over: 25 hours read back as 1 day
    // and 1 hour.
    CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_timeSpan(((int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
    // Division truncates towards zero, so the parts of a negative span are negative or zero:
    // -90000 seconds give -1 day and -1 hour.
    LONGLONG GetDays() const { return m_timeSpan / 86400; }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    LONG GetHours() const { return LONG(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return LONG(m_timeSpan - GetTotalMinutes() * 60); }
    auto operator<=>(const CTimeSpan&) const = default;
    CTimeSpan operator+(CTimeSpan s) const { return m_timeSpan + s.m_timeSpan; }
    CTimeSpan operator-(CTimeSpan s) const { return m_timeSpan - s.m_timeSpan; }

    int64_t m_timeSpan = 0;
};

// Keeps only an instant in seconds; calendar fields are worked out on request. Comparison and
// arithmetic therefore do not depend on the time zone.
class WINPORT_API CTime {
public:
    CTime() = default;
    CTime(int64_t unixSeconds) : m_time(unixSeconds) {}
    // Local time; dst -1 lets the time zone decide.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    CTime(const SYSTEMTIME& time, int dst = -1);
    CTime(const FILETIME& time, int dst = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return m_time; }
    // Each getter calls Local() again; to read several fields of one time, take GetLocalTm() once.
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // SYSTEMTIME counts from 0 = Sunday, so its wDayOfWeek is one less than this result.
    int GetDayOfWeek() const { return Local().tm_wday + 1; } // 1 = Sunday
    std::tm GetLocalTm() const { return Local(); }
    std::tm GetGmtTm() const;
    BOOL GetAsSystemTime(SYSTEMTIME& time) const;
    CString Format(LPCTSTR format) const { return CString(FormatText(format).c_str()); }
    CString FormatGmt(LPCTSTR format) const { return CString(FormatGmtText(format).c_str()); }
    std::string FormatText(const char* format) const { return winport::FormatTime(format, Local()); }
    std::string FormatGmtText(const char* format) const { return winport::FormatTime(format, GetGmtTm()); }

    auto operator<=>(const CTime&) const = default;
    CTimeSpan operator-(CTime t) const { return m_time - t.m_time; }
    CTime operator-(CTimeSpan s) const { return m_time - s.m_timeSpan; }
    // Adds elapsed seconds, not calendar days: a one-day span across a daylight-saving change
    // lands on a different local hour.
    CTime operator+(CTimeSpan s) const { return m_time + s.m_timeSpan; }
    CTime& operator+=(CTimeSpan s) {
        m_time += s.m_timeSpan;
        return *this;
    }
    CTime& operator-=(CTimeSpan s) {
        m_time -= s.m_timeSpan;
        return *this;
    }

    int64_t m_time = 0;

private:
    std::tm Local() const;
};

class WINPORT_API COleDateTimeSpan {
public:
    COleDateTimeSpan() = default;
    COleDateTimeSpan(double days) : m_span(days) {}
    // The floating-point constants keep the division from truncating: 1 day and 6 hours become 1 +
    // 21600 / 86400 = 1.25.
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_span(days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0) {}
    double GetTotalDays() const { return m_span; }
    // The totals keep their fraction, unlike those of CTimeSpan: a span of 1.25 days gives 30
    // hours, and 0.03125 days give 0.75.
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 1440; }
    double GetTotalSeconds() const { return m_span * 86400; }
    auto operator<=>(const COleDateTimeSpan&) const = default;

    double m_span = 0;
};

class WINPORT_API COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE value) : m_dt(value) {}
    // The return value of SetDateTime is dropped here, so a caller learns of an invalid date only
    // from GetStatus().
    COleDateTime(int year, int month, int day, int hour, int minute, int second) {
        SetDateTime(year, month, day, hour, minute, second);
    }
    // The argument's type picks the epoch: int64_t 1 means one second after the start of 1970,
    // while 1.0 means 31 December 1899. A plain int is ambiguous and does not compile.
    COleDateTime(int64_t unixSeconds);
    COleDateTime(const SYSTEMTIME& time);

    static COleDateTime GetCurrentTime();

    // 0 on success; an invalid date or time sets the status to invalid and returns 1.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // Replaces the date with day zero of the DATE scale, leaving just the fraction: 6:00:00 is
    // 0.25.
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    int GetYear() const { return Fields().tm_year + 1900; }
    int GetMonth() const { return Fields().tm_mon + 1; }
    int GetDay() const { return Fields().tm_mday; }
    int GetHour() const { return Fields().tm_hour; }
    int GetMinute() const { return Fields().tm_min; }
    int GetSecond() const { return Fields().tm_sec; }
    int GetDayOfWeek() const { return Fields().tm_wday + 1; } // 1 = Sunday
    int GetDayOfYear() const { return Fields().tm_yday + 1; }
    BOOL GetAsSystemTime(SYSTEMTIME& time) const;
    std::string FormatText(const char* format) const { return winport::FormatTime(format, Fields()); }
    CString Format(LPCTSTR format) const { return CString(FormatText(format).c_str()); }

    bool operator==(const COleDateTime& o) const;
    // Orders by m_dt alone, so an invalid or null value still takes a place in the order; check
    // the status first. This operator does not supply ==, which is why that one is declared
    // separately.
    auto operator<=>(const COleDateTime& o) const { return m_dt <=> o.m_dt; }
    COleDateTimeSpan operator-(const COleDateTime& o) const { return m_dt - o.m_dt; }
    COleDateTime operator+(COleDateTimeSpan s) const;
    // Goes through operator+ with the span negated, so a change there affects subtraction too.
    COleDateTime operator-(COleDateTimeSpan s) const { return *this + COleDateTimeSpan(-s.m_span); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    // Most seconds have no exact value as a fraction of a day; without the rounding, a time stored
    // a trace too low would show the second before.
    std::tm Fields() const; // the calendar fields, to the nearest second
};
