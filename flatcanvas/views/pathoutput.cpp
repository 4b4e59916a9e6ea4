// The laser job output of the path design view: the output sheet and its settings, the data file with
// its header, the delivery to the device tool bar or to the controller's removable drive, and the laser
// device sheets.
#include "pathoutput.h"
#include "decimalword.h"

#include "activedevice.h"
#include "edit2ddoc.h"
#include "eleset.h"
#include "entryexit.h"
#include "flatcanvasmodule.h"
#include "jobwrite.h"
#include "laserout.h"
#include "netconfigpages.h"
#include "pathmanager.h"
#include "pathtables.h"
#include "progressdlg.h"
#include "recfile.h"
#include "savereport.h"
#include "sheetdeviceset.h"
#include "tbarusbdevslct.h"
#include "usbconfigpages.h"
#include "viewpathdesign.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pathoutput {

namespace {

// n counts 16-bit words, not bytes, and must stay within 0 to 255: word 186 is read from bytes 372
// and 373, the low byte first.
WORD GetWord(const BYTE* header, int n) {
    return (WORD)(header[2 * n] | (header[2 * n + 1] << 8));
}

// The counterpart of GetWord with the same range for n: 300 (0x012C) is stored as 0x2C, then 0x01.
void SetWord(BYTE* header, int n, WORD value) {
    header[2 * n] = (BYTE)(value & 0xFF);
    header[2 * n + 1] = (BYTE)(value >> 8);
}

// The copy pitch in millimetres as the header word holds it, a half up, kept inside the word: the extent
// between its edges and the copy distance as the field holds it, summed on their decimals (a 12.37 to
// 33.87 mm extent 0.0 apart is 21.5, 22, where the edges' binary difference is a hair under the half).
WORD Pitch(double low, double high, tagHELD distance) {
    const double rounded = DecimalSumTimes({high, -low, distance}, 1, 1, DECIMAL_ROUND_UP);
    // The sum is already a rounded whole number, so the conversion truncates instead of rounding a
    // second time.
    return WholeWithin<WORD>(rounded, WHOLE_TRUNCATE, 0);
}

// A file shorter than the header gives false before anything is read, and header is then left as
// the caller had it. After a successful read the file position is just behind the header.
bool ReadHeader(CFile& file, BYTE* header) {
    if (file.GetLength() < (ULONGLONG)OUT_HEADER_BYTES)
        return false;
    file.SeekToBegin();
    return file.Read(header, OUT_HEADER_BYTES) == (UINT)OUT_HEADER_BYTES;
}

// Overwrites the header in place and leaves the job data behind it alone. A write that fails
// throws, so callers run this where an exception takes the unfinished job with it.
void WriteHeader(CFile& file, const BYTE* header) {
    file.SeekToBegin();
    file.Write(header, OUT_HEADER_BYTES);
}

} // namespace

CString SettingsFileName() {
    CString name = OUTSET_FILE;
    // The bare name goes in and comes back as the full path in the same string.
    GetUserRecFileName(name);
    return name;
}

bool OpenSettings(OutputPages& pages) {
    const CString name = SettingsFileName();
    CFile file;
    if (name.IsEmpty() || !file.Open(name, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    // The blocks follow one another in the file, so this order has to be the order in which
    // SaveSettings writes them. A page moved in one of the two alone would read the bytes of
    // another page.
    pages.scope.LoadPara(file);
    pages.para.LoadPara(file);
    pages.pos.LoadPara(file);
    pages.copies.LoadPara(file);
    pages.device.LoadPara(file);
    return true;
}

bool SaveSettings(OutputPages& pages) {
    const CString name = SettingsFileName();
    if (name.IsEmpty())
        return false;
    // A file that does not open and a write that throws both end at the report below. Close
    // belongs inside the try, so that a failure while finishing the file also counts as not saved.
    try {
        CSaveFile file;
        if (file.Open(name)) {
            pages.scope.SavePara(file);
            pages.para.SavePara(file);
            pages.pos.SavePara(file);
            pages.copies.SavePara(file);
            pages.device.SavePara(file);
            file.Close();
            return true;
        }
    } catch (CException* e) {
        // MFC exceptions caught by pointer belong to the catcher and have to be released this way.
        e->Delete();
    }
    ReportSaveFailed(name);
    return false;
}

// The same sheet object is shown again after a refused OK, so the pages keep what the user
// entered.
bool RunSheet(CPropertySheet& sheet, const std::function<int()>& verify) {
    for (;;) {
        if (sheet.DoModal() != IDOK)
            return false;
        const int failed = verify();
        if (failed < 0)
            return true;
        // No sheet window exists at this point: the call sets the page with which the next DoModal
        // opens. The index follows the order of the AddPage calls.
        sheet.SetActivePage(failed);
    }
}

bool RunOutputSheet(OutputPages& pages, const CString& docPath, int outKind, CPathManager* manager,
                    const CDRect& pageRect, UINT caption, bool withScope, CPageOutToolSlct* tools,
                    CWordArray* layers) {
    pages.device.m_strFileName = CViewPathDesign::MakeDataFileName(docPath);
    pages.device.m_nOutKind = outKind;
    pages.copies.m_pPathManager = manager;
    pages.copies.m_RefRect = pageRect;
    OpenSettings(pages);
    // Comes after OpenSettings, so that the layers of the present document are set over whatever
    // the settings file brought in.
    if (layers)
        pages.scope.SetInitLayerinfo(*layers);
    CPropertySheet sheet(Text(caption));
    sheet.AddPage(&pages.device);
    if (tools)
        sheet.AddPage(tools);
    if (withScope)
        sheet.AddPage(&pages.scope);
    sheet.AddPage(&pages.para);
    sheet.AddPage(&pages.pos);
    sheet.AddPage(&pages.copies);
    // The results are page positions: the device page is added first (0) and the tools page, when
    // given, directly behind it (1). A page put in front of them would send the user to the wrong
    // page after a refused value.
    if (!RunSheet(sheet, [&] {
            if (!pages.device.VerifyData())
                return 0;
            return tools && !tools->VerifyData() ? 1 : -1;
        }))
        return false;
    // A failure is shown by SaveSettings; the job goes on with the values the user confirmed.
    if (!SaveSettings(pages))
        TRACE("output settings not saved; the job goes on\n");
    // Set after the settings are stored, so the forced flag holds for this job and the file keeps
    // the user's own choice.
    if (pages.copies.m_nCopyCount > 1)
        pages.pos.m_bOptionA = 1;
    return true;
}

CString Text(UINT id) {
    // The zeroed buffer makes an id that cannot be loaded come back as an empty string. Longer
    // texts are cut to 511 characters.
    char text[512] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return text;
}

int Message(UINT id, UINT type) {
    return AfxMessageBox(Text(id), type);
}

void ShowWorkTime(unsigned long seconds) {
    CString text;
    // 3725 seconds are shown as 1, 2 and 5: 3725 / 3600 is 1, the remaining 125 seconds hold 2
    // whole minutes, and 5 seconds are left.
    text.Format(Text(IDS_OUT_WORK_TIME), (int)(seconds / 3600), (int)(seconds % 3600 / 60), (int)(seconds % 60));
    AfxMessageBox(text, MB_OK);
}

bool MakeTempFile(const char* prefix, char* name) {
    // Cleared first, so that name[0] tells callers whether a file exists, whichever way this ends.
    name[0] = 0;
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPath(MAX_PATH, folder);
    // The name adds a backslash, three prefix characters, up to eight digits and ".TMP".
    if (length == 0 || length + 16 >= MAX_PATH)
        return false;
    char made[MAX_PATH] = {};
    // With 0 as the number, Windows picks a free name and creates the empty file at once, which
    // reserves it. From here on the caller has to delete the file.
    if (GetTempFileName(folder, prefix, 0, made) == 0 || std::strlen(made) >= MAX_PATH)
        return false;
    std::strcpy(name, made);
    return true;
}

bool CreateTempJob(const char* prefix, char* name, CFile& file) {
    if (MakeTempFile(prefix, name) && file.Open(name, CFile::modeCreate | CFile::modeReadWrite))
        return true;
    // A name is present here when the file was made but could not be opened; the empty file must
    // not stay behind.
    if (name[0])
        ::DeleteFile(name);
    name[0] = 0;
    Message(IDS_OUT_NO_TEMP_FILE, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Call it after the writer and before the header is patched. After false the file is closed and
// gone, so the caller must not touch it again.
bool HasWrittenHeader(CFile& file, const char* name) {
    if (file.GetLength() >= (ULONGLONG)OUT_HEADER_BYTES)
        return true;
    // Windows does not delete the file while this handle is open, so closing comes first.
    file.Close();
    ::DeleteFile(name);
    Message(IDS_OUT_NO_JOB, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// A count of 0 or less leaves the copy words as the writer set them. A count above 60000 is
// lowered on the page itself, so code that reads the page later sees the number that went into the
// header.
void PatchPageCopies(CFile& file, OutputPages& pages, const CDRect& rect) {
    if (pages.copies.m_nCopyCount <= 0)
        return;
    pages.copies.m_nCopyCount = std::min(pages.copies.m_nCopyCount, OUT_MAX_COPIES);
    PatchCopies(file, pages.copies.m_nCopyCount, rect, pages.copies.m_fXSpacing, pages.copies.m_fYSpacing);
}

bool PatchCopies(CFile& file, int copies, const CDRect& rect, tagHELD xDistance, tagHELD yDistance) {
    BYTE header[OUT_HEADER_BYTES];
    if (!ReadHeader(file, header))
        return false;
    // The limit of 60000 fits a 16-bit word, whose largest value is 65535. copies has to be above
    // 0, since a negative count would wrap in the cast.
    const WORD count = (WORD)std::min(copies, OUT_MAX_COPIES);
    SetWord(header, 186, count);
    SetWord(header, 187, count);
    // The smaller edge is taken as the low one, so a rectangle with swapped edges gives the same
    // pitch and not a negative extent.
    SetWord(header, 188, Pitch(std::min(rect.left, rect.right), std::max(rect.left, rect.right), xDistance));
    SetWord(header, 189, Pitch(std::min(rect.top, rect.bottom), std::max(rect.top, rect.bottom), yDistance));
    WriteHeader(file, header);
    return true;
}

CString NameAfterBackslash(const CString& path) {
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole text is the name.
    // A path that ends in a backslash gives an empty name, which IsBareFileName refuses.
    return path.Mid(path.ReverseFind('\\') + 1);
}

bool IsBareFileName(const CString& name) {
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused as
        // control characters.
        const unsigned char c = (unsigned char)name[i];
        if (c < 0x20 || std::strchr("\\/:<>\"|?*", c))
            return false;
    }
    return true;
}

// An empty name is allowed and gives the folder with its closing backslash, the form
// DeliverToDrive uses to ask for the free space: "E:" becomes "E:\".
CString JoinFolder(const CString& folder, const CString& name) {
    CString path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    return path + name;
}

int ShellCopy(const CString& source, const CString& destination) {
    // The shell reads both fields as lists of names, each ended by a zero and the list by one
    // more. The two extra zero bytes supply both; with one of them missing it would read on past
    // the name.
    std::vector<char> from((size_t)source.GetLength() + 2, 0), to((size_t)destination.GetLength() + 2, 0);
    std::memcpy(from.data(), (LPCSTR)source, (size_t)source.GetLength());
    std::memcpy(to.data(), (LPCSTR)destination, (size_t)destination.GetLength());
    SHFILEOPSTRUCT op{};
    CWnd* main = AfxGetMainWnd();
    op.hwnd = main ? main->GetSafeHwnd() : nullptr;
    op.wFunc = FO_COPY;
    op.pFrom = from.data();
    op.pTo = to.data();
    op.fFlags = FOF_NOCONFIRMMKDIR;
    const int result = SHFileOperation(&op);
    // Looked at before the result code, so that a user who declined is not reported as a failed
    // copy.
    if (op.fAnyOperationsAborted)
        return -1;
    return result == 0 ? 1 : 0;
}

} // namespace pathoutput

using namespace pathoutput;

// ---- the data file name

CString CViewPathDesign::MakeDataFileName(const CString& docPath) {
    // The name is cut down in steps, folder first, then everything from the first dot, then the
    // length: "D:\work\part.v2.drw" becomes "part.dat".
    CString name = docPath;
    const int slash = name.ReverseFind('\\');
    if (slash > 0)
        name = name.Mid(slash + 1);
    const int dot = name.Find('.');
    if (dot > 0)
        name = name.Left(dot);
    // The length is cut in bytes before the characters are filtered, so dropped characters count
    // towards it. When the cut splits a double-byte character, its lone first byte ends the loop
    // below.
    name = name.Left(OUTSET_MAX_NAME);
    CString plain;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = (unsigned char)name[i];
        if (c >= 0x80)
            ++i; // a double-byte character goes with its second byte
        else if (c >= 0x20)
            plain += (char)c;
    }
    // Reached with a document that has no path yet, or with a name made up of dropped characters
    // alone.
    if (plain.IsEmpty())
        plain = "new";
    return plain + ".dat";
}

// ---- what is output

void CViewPathDesign::CollectOutputIds(int scope, int allPageScope, CWordArray& ids) {
    // ids starts empty, and a scope that matches neither branch leaves it so. allPageScope is a
    // second scope number that takes the whole page: the 2-in-1 output passes 2, where the layer
    // text narrows the job, while the laser output passes 0 and so adds none.
    ids.SetSize(0, 1024);
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    if (scope == 0 || scope == allPageScope)
        set.GetAllEleID(ids, GetCurrPage());
    else if (scope == 1)
        for (int i = 0; i < set.GetSelEleNumbers(); ++i)
            ids.Add((WORD)set.GetSelEleID(i));
}

// ---- the laser job

void CViewPathDesign::OnPathOutToMachine() {
    CWordArray colours;
    PathOutToMachine(colours);
}

// An empty colour list means that the user picks the scope on the sheet. With colours given, the
// scope page is left out and the job is made from the selected elements.
void CViewPathDesign::PathOutToMachine(CWordArray& colours) {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    OutputPages pages;
    CDRect pageRect = GetPageOutRect();
    CWordArray layers;
    manager->GetAllLayerInfo(layers);
    if (!RunOutputSheet(pages, doc->GetPathName(), 1, manager, pageRect, IDS_OUT_LASER_SHEET,
                        colours.GetSize() == 0, nullptr, &layers))
        return;
    CWordArray ids;
    CollectOutputIds(colours.GetSize() == 0 ? pages.scope.m_nScope : 1, 0, ids);

    CDRect work;
    const CDRect moved = manager->MoveBlank(pageRect, pages.pos.m_bOptionA, pages.pos.m_nChoiceB, work);
    work = CDRect();
    char tempName[MAX_PATH] = {};
    int maxPower = 0, maxSpeed1 = 0, maxSpeed2 = 0;
    unsigned long seconds = 0;
    // A job that cannot be written whole is gone and the user told why; the blank goes back either way.
    jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
        seconds = OutputDatLaser(
            pages.device.m_nDeviceKind, tempName, layers, ids, colours, work,
            DecimalValue(pages.para.m_fUpSpeed), pages.device.m_strFileName, pages.device.m_strDevice,
            pageRect, pages.copies.m_nCopyCount, pages.copies.m_fXSpacing, pages.copies.m_fYSpacing,
            pages.pos.m_nChoiceB, pages.pos.m_bOptionB, pages.pos.m_nChoiceA, pages.Autofocus(), maxPower,
            maxSpeed1, maxSpeed2, pages.device.m_bSendOption, pages.scope.m_bOption2, pages.Offset());
    });
    manager->RestoreBlank(moved);
    Invalidate();
    // OutputDatLaser fills the name as its last step, so an empty name covers each way in which no
    // job came about.
    if (!tempName[0])
        return;
    ShowWorkTime(seconds);

    // After a successful hand-over the temporary file stays, because the tool bar has been given
    // its name; it is deleted here when the bar did not take it.
    if (pages.device.m_nDeviceKind == OUT_TARGET_LASER_DEVICE) {
        if (!HandOverToDeviceBar(tempName, pages.device.m_strFileName, pages.device.m_bSendOption))
            ::DeleteFile(tempName);
        return;
    }
    CFileStatus status;
    // When the size cannot be read, 0 is passed, and the free space test in DeliverToDrive then
    // always passes.
    const ULONGLONG length = CFile::GetStatus(tempName, status) ? (ULONGLONG)status.m_size : 0;
    DeliverToDrive(tempName, pages.device.m_strFileName, length, CString());
}

// Writes the job into a temporary file, then patches the header words that depend on the sheet.
// Returns the work time in seconds. tempName stays empty unless the whole file was written and
// closed.
unsigned long CViewPathDesign::OutputDatLaser(int, char* tempName, CWordArray& layers, CWordArray& eleIds,
                                              CWordArray& colours, CDRect& work, double speed,
                                              CString& fileName, CString& targetName, CDRect& pageRect,
                                              int copies, tagHELD xDistance, tagHELD yDistance,
                                              int referenceCode, int thirdFlag, int secondValue,
                                              float autofocus, int& maxPower, int& maxSpeed1, int& maxSpeed2,
                                              int, int layerMask, float offset) {
    // The writers take the layers as text: layers 1, 2 and 5 become "1,2,5".
    CString layerText;
    for (int i = 0; i < layers.GetSize(); ++i) {
        CString number;
        number.Format(i == 0 ? "%d" : ",%d", (int)layers[i]);
        layerText += number;
    }
    SetInitToolDrct();
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    tempName[0] = 0;
    if (!doc || !manager)
        return 0;
    // The extent of the page's elements, not the page rectangle, is what the copy pitch is
    // measured from.
    const CDRect outRect = doc->m_EleSet.GetAllExtent(GetCurrPage());

    char made[MAX_PATH] = {};
    CFile file;
    if (!CreateTempJob("las", made, file))
        return 0;
    jobwrite::UnfinishedJob unfinished(file, made); // a write that fails throws; the file goes with it
    C3DDPoint start;
    // Device types 3 and 4 go through the network writer; the two calls take the same arguments,
    // so a change to one is needed in the other.
    const int type = GetActiveDeviceType();
    const long written =
        (type == 3 || type == 4)
            ? manager->NetOutputUSBLaser(file, eleIds, layerText, colours, (float)speed, fileName, targetName,
                                         start, pageRect, work, copies, secondValue, autofocus, maxPower,
                                         maxSpeed1, maxSpeed2, offset)
            : manager->OutputUSBLaser(file, eleIds, layerText, colours, (float)speed, fileName, targetName,
                                      start, pageRect, work, copies, secondValue, autofocus, maxPower, maxSpeed1,
                                      maxSpeed2, offset);
    const unsigned long seconds = written > 0 ? (unsigned long)written : 0;
    GetLayerID(layers, layerText);

    if (!HasWrittenHeader(file, made))
        return 0;
    BYTE header[OUT_HEADER_BYTES];
    if (copies > 0)
        PatchCopies(file, copies, outRect, xDistance, yDistance);
    // The header is read again after PatchCopies, which writes through a buffer of its own.
    // Reading it earlier would put the old words 186 to 189 back with the final WriteHeader.
    file.SeekToBegin();
    file.Read(header, OUT_HEADER_BYTES);
    const int layerCount = (int)layers.GetSize();
    // With several layers the low byte of word 0 is replaced and the high byte kept: 0x1234
    // becomes 0x12C8.
    if (layerCount > 1)
        SetWord(header, 0, (WORD)((GetWord(header, 0) & 0xFF00) | 0x00C8));
    SetWord(header, 195, 0);
    SetWord(header, 200, 0);
    SetWord(header, 201, 0);
    SetWord(header, 202, (WORD)referenceCode);
    SetWord(header, 203, thirdFlag ? 0 : 1);
    for (int w = 204; w <= 209; ++w)
        SetWord(header, w, 0);
    SetWord(header, 210, (WORD)(layerCount > 1 ? layerCount : 1));
    SetWord(header, 211, 0xFFFF);
    const int masked = std::min(layerCount, OUT_MASK_LAYERS);
    // One bit for each layer from the lowest up: 3 layers give 7, and 16 or more give 0xFFFF. With
    // a single layer or the option off the mask is 0.
    SetWord(header, 212, (WORD)(layerCount > 1 && layerMask ? (1u << masked) - 1u : 0u));
    SetWord(header, 255, 1);
    WriteHeader(file, header);
    // This order matters: the file is closed, then kept, and its name given out last. An exception
    // up to the close still removes the file, and the caller sees an empty name.
    file.Close();
    unfinished.Keep();
    std::strcpy(tempName, made);
    return seconds;
}

void CViewPathDesign::OnPathOutTo2In1Machine() {
    CWordArray colours;
    PathOutTo2In1Machine(colours);
}

// Unlike PathOutToMachine, this calls the writer directly, patches nothing in the header but the
// copy words, and also serves the backup folder of the device page.
void CViewPathDesign::PathOutTo2In1Machine(CWordArray& colours) {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    OutputPages pages;
    CDRect pageRect = GetPageOutRect();
    if (!RunOutputSheet(pages, doc->GetPathName(), 1, manager, pageRect, IDS_OUT_LASER_SHEET,
                        colours.GetSize() == 0, nullptr, nullptr))
        return;
    CWordArray ids;
    const int scope = colours.GetSize() == 0 ? pages.scope.m_nScope : 1;
    CollectOutputIds(scope, 2, ids);
    // The layer text counts when the user chose scope 2 on the sheet; otherwise the writer gets an
    // empty text.
    CString layerText = colours.GetSize() == 0 && scope == 2 ? pages.scope.m_strLayers : CString();

    char tempName[MAX_PATH] = {};
    CFile file;
    // The file is made before the blank is moved, so this return has nothing to put back.
    if (!CreateTempJob("las", tempName, file))
        return;
    CDRect work, moved;
    const bool move = pages.pos.m_bOptionA != 0;
    if (move)
        moved = manager->MoveBlank(pageRect, pages.pos.m_bOptionA, pages.pos.m_nChoiceB, work);
    C3DDPoint start;
    int maxPower = 0, maxSpeed1 = 0, maxSpeed2 = 0;
    long written = 0;
    jobwrite::UnfinishedJob unfinished(file, tempName); // a write that fails throws; the file goes with it
    // The blank goes back whether or not the job could be written.
    const bool wrote = jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
        written = manager->OutputUSBLaser(file, ids, layerText, colours, pages.para.m_fUpSpeed,
                                          pages.device.m_strFileName, pages.device.m_strDevice, start,
                                          pageRect, work, pages.copies.m_nCopyCount, pages.pos.m_nChoiceA,
                                          pages.Autofocus(), maxPower, maxSpeed1, maxSpeed2, pages.Offset());
    });
    // Stands ahead of the returns below, so that a failed job does not leave the blank moved.
    if (move)
        manager->RestoreBlank(moved);
    Invalidate();
    const unsigned long seconds = written > 0 ? (unsigned long)written : 0;

    ULONGLONG length = 0;
    bool whole = false;
    // Patching and closing write to the file and can throw, so they run guarded too. A missing
    // header leaves just the lambda, with whole still false, and the test below then ends the job.
    // The length is taken before Close because it needs the open file.
    if (!wrote || !jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
            if (!HasWrittenHeader(file, tempName))
                return;
            PatchPageCopies(file, pages, doc->m_EleSet.GetAllExtent(GetCurrPage()));
            length = file.GetLength();
            file.Close();
            whole = true;
        }))
        return;
    if (!whole || seconds == 0)
        return; // a job without work time is not kept
    // From here the guard no longer removes the file: each path below has to delete it or hand it
    // over.
    unfinished.Keep();
    ShowWorkTime(seconds);

    const CString destName = NameAfterBackslash(pages.device.m_strFileName);
    CString backup;
    const bool hasBackup = pages.device.GetBkPath(backup) != 0;
    if (pages.device.m_nDeviceKind == OUT_TARGET_LASER_DEVICE) {
        const int handed = HandOverToDeviceBar(tempName, destName, pages.device.m_bSendOption);
        // The backup is copied from the temporary file, so it has to come before the deletion
        // below.
        if (hasBackup)
            CopyToBackup(tempName, backup, destName);
        if (!handed)
            ::DeleteFile(tempName);
        return;
    }
    DeliverToDrive(tempName, destName, length, hasBackup ? backup : CString());
}

// ---- delivery

int CViewPathDesign::HandOverToDeviceBar(const CString& tempFile, const CString& destName, int immediate) {
    CTBarUSBDevSlct* bar = nullptr;
    // SendMessage returns after the main window has handled it, so bar is either filled in by now
    // or still null.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_GET_USB_DEV_CNNT, (WPARAM)&bar, 0);
    // The tool bar's file page keeps the names it is given.
    char source[MAX_PATH] = {}, destination[MAX_PATH] = {};
    // The buffers hold MAX_PATH bytes with the closing zero, so a longer name is not copied and
    // ends in the same message as a missing tool bar.
    if (bar && tempFile.GetLength() < MAX_PATH && destName.GetLength() < MAX_PATH) {
        std::strcpy(source, tempFile);
        std::strcpy(destination, destName);
        if (bar->TransDataSrcToDst(source, destination, 1, immediate, 1))
            return 1;
    }
    AfxMessageBox(OUT_NO_DEVICE_BAR, MB_OK);
    return 0;
}

// A declined copy and a failed one both give FALSE, and no message is shown here.
BOOL CViewPathDesign::CopyToBackup(const CString& tempFile, const CString& backupFolder, const CString& destName) {
    if (!IsBareFileName(destName) || backupFolder.IsEmpty())
        return FALSE;
    return ShellCopy(tempFile, JoinFolder(backupFolder, destName)) == 1 ? TRUE : FALSE;
}

// Takes over tempFile: each way out deletes it, so callers must not use it afterwards. The backup
// is made on the last way out, not after the early returns.
void CViewPathDesign::DeliverToDrive(const CString& tempFile, const CString& destName, ULONGLONG length,
                                     const CString& backupFolder) {
    if (!IsBareFileName(destName)) {
        CString text;
        text.Format(Text(IDS_OUT_BAD_NAME), (LPCSTR)destName);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        ::DeleteFile(tempFile);
        return;
    }
    char drive[MAX_PATH] = {};
    if (!GetCNCLaserDstFile(0, drive)) {
        Message(IDS_OUT_NO_DRIVE);
        ::DeleteFile(tempFile);
        return;
    }
    const CString destination = JoinFolder(drive, destName);
    // Retry asks for the free space again, so the user can make room in between. The loop also
    // ends when the space cannot be read, or when the destination exists and its file is to be
    // replaced.
    for (;;) {
        ULARGE_INTEGER freeBytes{};
        if (!GetDiskFreeSpaceEx(JoinFolder(drive, CString()), &freeBytes, nullptr, nullptr) ||
            freeBytes.QuadPart >= length || PathFileExists(destination))
            break;
        CString text;
        text.Format(Text(IDS_OUT_NO_SPACE), drive);
        if (AfxMessageBox(text, MB_RETRYCANCEL) != IDRETRY) {
            ::DeleteFile(tempFile);
            return;
        }
    }
    int copied; // 1 copied, 0 failed, -1 declined by the user
    // The low byte is the major Windows version. Below 5 the question about replacing is asked
    // here; from 5 on the shell copy asks it itself, as its flags do not suppress it.
    if (LOBYTE(LOWORD(GetVersion())) < 5) {
        if (PathFileExists(destination)) {
            CString text;
            text.Format(Text(IDS_OUT_REPLACE), (LPCSTR)destination);
            if (AfxMessageBox(text, MB_YESNO) != IDYES) {
                ::DeleteFile(tempFile);
                return;
            }
        }
        copied = ProgressCopyFile(tempFile, destination) != 0 ? 1 : 0;
    } else
        copied = ShellCopy(tempFile, destination);
    // After -1 neither message is shown, since the user chose not to copy. A failed copy and a
    // failed verification share the second message.
    if (copied >= 0) {
        if (copied && ProgressVerifyFile(tempFile, destination) == 1)
            Message(IDS_OUT_VERIFIED);
        else {
            // A damaged job must not stay on the controller's drive.
            if (copied)
                ::DeleteFile(destination);
            Message(IDS_OUT_VERIFY_FAILED, MB_ICONEXCLAMATION);
        }
    }
    // Runs whatever became of the copy on the drive, and before the temporary file is deleted,
    // which is its source.
    if (!backupFolder.IsEmpty())
        CopyToBackup(tempFile, backupFolder, destName);
    ::DeleteFile(tempFile);
}
