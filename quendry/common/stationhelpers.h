// Helpers that the station's link, settings stores and windows share: the program folder and the
// program's own INI file, reading and writing settings keys, the daily log files, making the folders of a
// path, the time since a tick count (common/ticksince.h) and the test whether a setting text means on.
//
// Settings: GetIniString writes every value it reads back into its key, so a key that was missing appears
// in the file with its default and the INI file always shows every setting the station has read. The
// value is written back only where the file still holds it or lacks the key, checked under the lock every
// settings writer takes: another program's save that lands between the read and the write-back stays.
//
// Log files: WriteLogFile appends one line to "<program folder><yyyymmdd>-<name>.log". Whether a named log
// is written is read once per process from section "System" of the program's INI file: "LogFile" switches
// the logs on ("ENABLE", "YES", "是" or a number above 0), "LogList" names the logs that are written; a name
// counts as listed when it occurs anywhere in that text, so "cnc,output" also lists "put". A log name that
// holds ':', '\' or '/' is the path of the file itself and is always written.
#pragma once

#include "common/ticksince.h"
#include "winport.h"

// Longest value GetIniString reads; a longer one is cut to this length.
inline constexpr int kIniValueMax = 8191;
// The buffer the program path is read with, as the Windows call gives it.
inline constexpr int kProgramPathBuffer = 260;

// The folder of the program file with a trailing '\' ('/' turned into '\'); the whole path when it holds no
// '\'; empty when the program path cannot be read (or does not fit kProgramPathBuffer).
CString GetModuleFolder();

// The program's own INI file: the program path with the text after its last '.' replaced by "ini"; a
// program file name without an extension gets ".ini" appended. Empty when the program path cannot be read.
CString GetDefaultIniPath();

// Writes one key with the profile call. A null or empty file means the program's own INI file.
// TRUE when it was written.
[[nodiscard]] BOOL WriteIniString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file = nullptr);

// Reads one key (at most kIniValueMax characters) with its default and writes the value read back into the
// key. A null or empty file means the program's own INI file. A value that fills the whole buffer may have
// been cut, so it is not written back (the stored text stays whole).
CString GetIniString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPCTSTR file = nullptr);

// Appends one line to the daily log file of logName (see the top of this file). The line is the text
// after the local time "%H:%M:%S: " (no prefix when noTime is set) and ends in CR LF; a text that is just
// a line break ("\r\n", "\r" or "\n") is written as it stands. A file that cannot be opened is skipped.
// Safe to call from any thread: file writes are serialised by one process-wide lock.
void WriteLogFile(LPCTSTR logName, LPCTSTR text, BOOL noTime = FALSE);

// Makes WriteLogFile read the "System" keys again on its next call (they are otherwise read once per
// process); for tests that change them.
void ResetLogFileSettings();

// Creates every folder of path up to its last '\' ('/' counts as '\'); the part after the last separator
// is a file name and is not created. Failures, folders that exist and the drive part are ignored.
void MakeDirectoryPath(LPCTSTR path);

// True when a setting text means on: after trimming blanks and upper-casing it is "ENABLE", "TRUE",
// "YES", "OK" or "是", or its leading decimal number is above 0.
bool IsEnabledText(LPCTSTR text);
