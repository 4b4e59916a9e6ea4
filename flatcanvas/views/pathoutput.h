// What the laser and the machine job output of the path design view share: the pages of the output
// sheet with their settings file, the message texts, the header patch of the copy fields and the name
// checks of the delivery.
#pragma once

#include "decimalword.h"
#include "drect.h"
#include "outsetpages.h"
#include "pagecopyadjustdist.h"
#include "winport.h"

#include <functional>

class CPathManager;

// Strings of the job output.
inline constexpr UINT IDS_OUT_NO_SPACE = 49014;      // %s the drive
inline constexpr UINT IDS_OUT_REPLACE = 49015;       // %s the destination
inline constexpr UINT IDS_OUT_VERIFIED = 49016;
inline constexpr UINT IDS_OUT_VERIFY_FAILED = 49017;
inline constexpr UINT IDS_OUT_NO_DRIVE = 49018;
inline constexpr UINT IDS_OUT_WORK_TIME = 49020;     // hours, minutes, seconds
inline constexpr UINT IDS_OUT_BAD_NAME = 49040;      // %s the name
inline constexpr UINT IDS_OUT_NO_TEMP_FILE = 49041;
inline constexpr UINT IDS_OUT_NO_JOB = 49042;
inline constexpr UINT IDS_OUT_DEVICE_SHEET = 40083;
inline constexpr UINT IDS_OUT_SPEED1 = 51005;
inline constexpr UINT IDS_OUT_SPEED2 = 51006;
inline constexpr UINT IDS_OUT_MACHINE_SHEET = 51031;
inline constexpr UINT IDS_OUT_LASER_SHEET = 51032;
// Shown when no device tool bar takes the job.
inline constexpr const char* OUT_NO_DEVICE_BAR = "ERROR GET DEV CTRL";

// The controller data file header: 256 little-endian 16-bit words.
inline constexpr int OUT_HEADER_BYTES = 512;
inline constexpr int OUT_MAX_COPIES = 60000;
// At most this many layers get a bit of the layer mask (word 212).
inline constexpr int OUT_MASK_LAYERS = 16;
// Target kinds of the device page: the connected laser controller, the connected machine.
inline constexpr int OUT_TARGET_LASER_DEVICE = 1;
inline constexpr int OUT_TARGET_MACHINE_DEVICE = 0;

namespace pathoutput {

// The pages of the output sheet whose blocks make up the settings file.
struct OutputPages {
    CPageOutDevice device;
    CPageOutScope scope;
    CPageOutParaSet para;
    CPageOutPosSet pos;
    CPageCopyAdjustDist copies;
    // The auto focus value the writer takes (0 with auto focus off).
    float Autofocus() const { return para.m_bAutoFocus ? para.m_fFocus : 0.0f; }
    // The offset the writer takes (0 with the offset flag off).
    float Offset() const { return scope.m_bOption3 ? scope.m_fLength : 0.0f; }
};

// Full path of the settings file; empty when it has none.
CString SettingsFileName();
// Lets the pages read their blocks from the settings file; false (the pages keep their defaults) when it
// is missing or cannot be opened.
bool OpenSettings(OutputPages& pages);
// Writes the pages' blocks as the whole settings file, through a copy that replaces it only when all of
// it was written; false, the file as it was and the user told, when that failed.
[[nodiscard]] bool SaveSettings(OutputPages& pages);
// Runs the sheet until OK with pages that accept their values (verify: the failing page's index, or
// -1); false on Cancel.
bool RunSheet(CPropertySheet& sheet, const std::function<int()>& verify);
// The output sheet of a job: the device page gets the data file name of the document and the output
// kind, the copy page the paths and the page rectangle; the settings are loaded (the scope page's layer
// text from layers when given), the sheet runs (pages: device, tools when given, scope when withScope,
// parameters, position, copies) and after OK the settings are stored and more than one copy sets the
// position page's first flag. False on Cancel.
bool RunOutputSheet(OutputPages& pages, const CString& docPath, int outKind, CPathManager* manager,
                    const CDRect& pageRect, UINT caption, bool withScope, CPageOutToolSlct* tools,
                    CWordArray* layers);

CString Text(UINT id);
int Message(UINT id, UINT type = MB_OK);
void ShowWorkTime(unsigned long seconds);

// Makes a new empty temporary file with the prefix in the system's temporary folder; its name into
// name (MAX_PATH bytes). False (name empty) when the folder's names do not fit or nothing can be made.
bool MakeTempFile(const char* prefix, char* name);
// Makes and opens a new temporary job file; on failure shows why, leaves nothing and returns false.
bool CreateTempJob(const char* prefix, char* name, CFile& file);
// True when the writer left a whole header; otherwise closes and deletes the file and says so.
bool HasWrittenHeader(CFile& file, const char* name);
// The copy fields of the page's copy count (lowered to 60000 on the page) into the header.
void PatchPageCopies(CFile& file, OutputPages& pages, const CDRect& rect);
// Words 186 to 189 of the open file's header: copies (at most 60000) and the copy pitch in x and y.
// False (nothing written) when the file has no whole header.
// The distances are read with their kind (the copy page's fields are floats).
bool PatchCopies(CFile& file, int copies, const CDRect& rect, tagHELD xDistance, tagHELD yDistance);

// The part of a path behind its last backslash.
CString NameAfterBackslash(const CString& path);
// True for a plain file name: not empty, not "." or "..", without folder, drive or characters that
// names cannot hold.
bool IsBareFileName(const CString& name);
// folder + name with a backslash between them when the folder lacks one.
CString JoinFolder(const CString& folder, const CString& name);
// A shell copy of one file (FOF_NOCONFIRMMKDIR): 1 copied, 0 failed, -1 the user declined to replace
// the destination.
int ShellCopy(const CString& source, const CString& destination);

} // namespace pathoutput
