// The cut files of the cutter and platform output views and their hand-over to the output programs.
//
// Cutter cut file, one per page: the 16-byte device head (byte 0 the device type), the 224-byte cutter
// record, the 240-byte output block (rewritten by the writer at the end), then from offset 480 the page's
// cut data and its start-point table. A page's outlines are clipped to the page widened on the output's
// edges and moved in on the boundaries it shares (CutPageClip), so that every piece is cut on one page;
// a page left with nothing to cut gets no file.
//
// Before anything is written the job is checked at the border: the sheet lengths, the number of tiles
// and the machine's resolution; a job that fails a check is refused with a message.
//
// Platform cut file, one per output: head and cutter record as above, at 240 the int32 number n of output
// colours, from 244 one output block per colour in output order (zeros until the end, when the kept
// blocks are written), then per colour its cut data and start-point table; the table's file offset is
// the last int32 of that colour's block.
//
// Job list, in the language folder: the number of cut files in decimal, then per file a blank and its
// full path; no line end. The output program is found by its window title and told the file count; when
// it does not run, it is started from the language folder with the list's words as its arguments (an
// argument vector: no shell, and a path with blanks stays one argument).
#include "cutgraphview.h"
#include "platgraphview.h"
#include "decimalword.h"

#include "cutgraphset.h"
#include "cutsheet.h"
#include "edit2ddoc.h"
#include "figureuse.h"
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"
#include "jobwrite.h"
#include "outputpanels.h"
#include "shareduibase.h"
#include "winport/savefile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kDeviceHeadSize = 16;
constexpr int kPlatCountOffset = 240;
constexpr int kPlatBlocksOffset = 244;
// The cutter page is widened by this on every side, so that outlines on its edges are kept.
constexpr double kPageWiden = 0.0005;

// The USB cutter's defaults: drive values and travel give its resolution (dots per inch).
constexpr int kUsbDriveSteps = 8;
constexpr int kUsbDriveDivision = 200;
constexpr double kUsbTravelMm = 25.0;
constexpr float kUsbCloseOverlap = 0.3f;

const char* const kUsbMaker = "TARNHOLM";
const char* const kUsbModel = "R208";

void PutInt(tagMACHINE2DPARA& record, size_t offset, int32_t value) {
    memcpy(reinterpret_cast<BYTE*>(&record) + offset, &value, sizeof value);
}

void PutFloat(tagMACHINE2DPARA& record, size_t offset, float value) {
    memcpy(reinterpret_cast<BYTE*>(&record) + offset, &value, sizeof value);
}

// The 32-bit value at offset of a record, as raw bytes.
template <class R> int32_t RawInt(const R& record, size_t offset) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const BYTE*>(&record) + offset, sizeof v);
    return v;
}

template <class R> void PutRawInt(R& record, size_t offset, int32_t value) {
    memcpy(reinterpret_cast<BYTE*>(&record) + offset, &value, sizeof value);
}

// A text of the resource library (empty when it is missing).
CString FlatcanvasString(UINT id) {
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return text;
}

// The cut-out request of a job on page, from the output block; every colour.
tagCUTOUTPARA CutRequest(const tagNEW2DCUTOUTPARA& block, int page) {
    tagCUTOUTPARA request{};
    request.nPage = page;
    request.nOutMode = block.bCheck1239;
    request.dScale = 1.0;
    request.bRotate = block.bRotate;
    request.nColorIndex = -1;
    return request;
}

// One of the program's own files in the language folder.
CString LanguageFolderFile(LPCTSTR name) {
    CString path = name;
    GetINIFileName(path);
    return path;
}

// A text field of a record, up to its first zero.
template <size_t N> CString FieldText(const char (&field)[N]) {
    return CString(field, (int)strnlen(field, N));
}

// Removes the cut files written so far.
void RemoveFiles(const CStringArray& files) {
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        ::DeleteFile(files[i]);
}

// A cut file holds whole dots: a place of an outline that is no number or infinite (a drawing another
// program wrote) would be laid at some dot. Before a byte goes, the outlines of the output elements that a
// file would be written from (the colour chosen, or any of those listed) are read and the first such place
// is told, naming the element, the axis and where it lies; false when every written place is finite. Only
// the points a figure is drawn from are read (FigureUsesPoint).
bool RefusedForOutlinesNoNumber(CEleSet& set, const CDWordArray& ids,
                                const std::function<bool(int)>& written) {
    CRingArray rings;
    for (INT_PTR e = 0; e < ids.GetSize(); ++e) {
        const int id = (int)ids[e];
        if (!written(set.GetEleColorIndex(id)))
            continue;
        rings.RemoveAll();
        set.GetRealGraphRing(rings, id);
        for (int r = 0; r < rings.GetRingNumbers(); ++r)
            for (int i = 0; i < rings.GetRingFigureNumber(r); ++i) {
                const tagFIGURE f = rings.GetFigure(r, i);
                for (int k = 0; k < 4; ++k) {
                    const CDPoint p = f.pt[k];
                    if (!FigureUsesPoint(f.type, k) || (std::isfinite(p.x) && std::isfinite(p.y)))
                        continue;
                    const double v = std::isfinite(p.x) ? p.y : p.x;
                    CString text;
                    text.Format(
                        "Element %d: its outline's %c is %s (contour %d, figure %d). The cut job was not "
                        "written.",
                        id, std::isfinite(p.x) ? 'y' : 'x', std::isnan(v) ? "no number" : "infinite", r + 1,
                        i + 1);
                    AfxMessageBox(text, MB_ICONWARNING);
                    return true;
                }
            }
    }
    return false;
}

} // namespace

// ---- shared by both views

void CCutGraphView::TakeDeviceBarMachine() {
    auto* bar = GetToolWndCount() > 0 ? dynamic_cast<CTBarDeviceSet*>(GetToolWnd(0)) : nullptr;
    if (!bar || !bar->m_hWnd)
        return;
    m_nDeviceType = m_BarBlock2[0];
    if (bar->m_nDeviceKind == CUTVIEW_KIND_PLOTTER)
        memcpy(&m_CutterPara, m_BarBlock1, sizeof m_CutterPara);
    else
        m_CutterPara = tagMACHINE2DPARA{};
}

bool CCutGraphView::CheckCutterResolution() {
    const int32_t x = (int32_t)m_CutterPara.nCount2, y = (int32_t)m_CutterPara.nCount1;
    if (x > 0 && y > 0)
        return true;
    CString name = FieldText(m_CutterPara.szManufacturer);
    const CString device = FieldText(m_CutterPara.szDeviceName);
    if (!name.IsEmpty() && !device.IsEmpty())
        name += " ";
    name += device;
    CString text;
    text.Format("The resolution of the machine \"%s\" is %d x %d dots per inch; it must be above 0. "
                "The cut job was not written.",
                (LPCTSTR)name, (int)x, (int)y);
    AfxMessageBox(text, MB_ICONWARNING);
    return false;
}

void CCutGraphView::GetOutputEleIDs(CDWordArray& ids) {
    ids.RemoveAll();
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return;
    if (m_OutPara.bCheck1297)
        doc->m_EleSet.GetRealSelEleArray(ids);
    else
        doc->m_EleSet.GetAllEleID(ids, GetCurrPage());
}

void CCutGraphView::SetUpWriter(CCutDrawOutput& writer, CDPoint origin, int sortStartPoints) {
    writer.SetDrawStatus(2);
    writer.SetCutOutPara(&m_OutPara);
    writer.SetCutterResolutionDPI((int)m_CutterPara.nCount2, (int)m_CutterPara.nCount1);
    writer.SetCutterCloseAddDist(std::max(m_CutterPara.fCompensation2, 0.0f));
    writer.ClearSPIndex(sortStartPoints);
    writer.SetClientOrg(origin);
}

// A cut file whose writing failed: closed and removed, so that no part of it is handed over.
static void DropCutFile(CFile& file, const CString& name) {
    file.Abort();
    if (!name.IsEmpty())
        ::DeleteFile(name);
}

CString CCutGraphView::BeginCutFile(CFile& file) {
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    if (!GetTempPath(MAX_PATH, folder) || !GetTempFileName(folder, "MOR", 0, name))
        return CString();
    if (!file.Open(name, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
        ::DeleteFile(name);
        return CString();
    }
    try {
        BYTE head[kDeviceHeadSize] = {m_nDeviceType};
        file.Write(head, sizeof head);
        file.Write(&m_CutterPara, sizeof m_CutterPara);
    } catch (CException*) {
        DropCutFile(file, name);
        throw;
    }
    return CString(name);
}

void CCutGraphView::FillCutterParabyKey() {
    m_CutterPara = tagMACHINE2DPARA{};
    strncpy(m_CutterPara.szManufacturer, kUsbMaker, MACHINE2D_MANUFACTURER_LEN - 1);
    strncpy(m_CutterPara.szDeviceName, kUsbModel, MACHINE2D_DEVICENAME_LEN - 1);
    const int resolution = WholeWithin<int>(
        std::trunc(kUsbDriveSteps * kUsbDriveDivision / kUsbTravelMm) * 25.4, WHOLE_TRUNCATE, 0);
    PutInt(m_CutterPara, 84, resolution);
    PutInt(m_CutterPara, 88, resolution);
    PutInt(m_CutterPara, 92, 630);
    PutInt(m_CutterPara, 96, 32000);
    PutInt(m_CutterPara, 100, 1);
    PutInt(m_CutterPara, 104, 0);
    PutInt(m_CutterPara, 108, 0);
    PutFloat(m_CutterPara, 112, kUsbCloseOverlap);
    PutFloat(m_CutterPara, 116, kUsbCloseOverlap);
    PutInt(m_CutterPara, 220, 45);
}

int CCutGraphView::HandOverCutJob(const CStringArray& files, LPCTSTR title, LPCTSTR jobList) {
    const CString program = LanguageFolderFile(CString(title) + ".exe");
    CString text;
    text.Format("%d", (int)files.GetSize());
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        text += " " + files[i];
    // The list replaces the one of the last job only when written whole; the cut files are not handed
    // over without it.
    CSaveFile list;
    CString cause;
    bool listed = false;
    if (list.Open(LanguageFolderFile(jobList))) {
        try {
            list.Write((LPCTSTR)text, (UINT)text.GetLength());
            list.Close();
            listed = true;
        } catch (CException* e) {
            cause = jobwrite::FailureText("", e);
            e->Delete();
            list.Abort();
        }
    }
    if (!listed) {
        RemoveFiles(files);
        AfxMessageBox(CString("The job list ") + jobList + " could not be written." + cause, MB_ICONWARNING);
        return 0;
    }

    if (HWND running = ::FindWindow(nullptr, title)) {
        ::SetWindowPos(running, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        if (CWnd* wnd = CWnd::FromHandle(running))
            wnd->CenterWindow();
        ::SendMessage(running, WM_CUTJOBREADY, (WPARAM)files.GetSize(), 0);
        return 1;
    }
    std::vector<std::string> argv{(LPCTSTR)program};
    argv.push_back(std::to_string(files.GetSize()));
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        argv.push_back((LPCTSTR)files[i]);
    PROCESS_INFORMATION info{};
    CString folder = program.Left(std::max(program.ReverseFind('\\'), 0));
    if (!winport::StartProcess((LPCTSTR)program, argv, folder.IsEmpty() ? nullptr : (LPCTSTR)folder, &info)) {
        AfxMessageBox(CString(title) + " is not running and could not be started.", MB_ICONWARNING);
        return 0;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 1;
}

// ---- cutter

LRESULT CCutGraphView::OnWMPrepareCutData(WPARAM, LPARAM lParam) {
    auto* progress = reinterpret_cast<CProgressCtrl*>(lParam);
    if (progress && progress->m_hWnd)
        progress->SetRange(0, 100);
    TakeDeviceBarMachine();
    const bool usb = m_nDeviceType == CUTVIEW_DEVICE_USB;
    LPCTSTR title = usb ? "Zirevuzo2DORO" : "Drelling2D";

    const double width = DecimalValue(m_OutPara.fMaterialWidth),
                 height = DecimalValue(m_OutPara.fMaterialHeight);
    auto inRange = [](double v) { return v >= CUTSHEET_MIN_MM && v <= CUTSHEET_MAX_MM; };
    if (!inRange(width) || !inRange(height)) {
        CString text;
        text.Format("The sheet size %g x %g mm lies outside %g mm to %g mm. The cut job was not written.",
                    width, height, CUTSHEET_MIN_MM, CUTSHEET_MAX_MM);
        AfxMessageBox(text, MB_ICONWARNING);
        return 0;
    }
    if (CEdit2DDoc* doc = GetDocument()) {
        CDWordArray ids;
        GetOutputEleIDs(ids);
        const int colour = m_OutPara.nColorIndex;
        if (RefusedForOutlinesNoNumber(doc->m_EleSet, ids, [&](int c) { return colour < 0 || c == colour; }))
            return 0;
    }
    if (!m_OutPara.bCheck1280 && CutAutoPageCount(GetRealOutputRect(), GetSteps()) < 0) {
        CString text;
        text.Format(
            "Sheets of %g x %g mm divide the output into more than %d pages. The cut job was not written.",
            width, height, CUTPAGE_MAX_PAGES);
        AfxMessageBox(text, MB_ICONWARNING);
        return 0;
    }
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    if (GetAllPageSize(pages, oversize) < 0) {
        CString text;
        for (INT_PTR i = 0; i < oversize.GetSize(); ++i) {
            CString number;
            number.Format(i ? ",%u" : "%u", (unsigned)oversize[i]);
            text += number;
        }
        AfxMessageBox(text + FlatcanvasString(IDS_FC_PAGE_TOO_LARGE), MB_ICONWARNING);
        return 0;
    }
    if (pages.GetSize() == 0)
        return 0;
    if (usb)
        FillCutterParabyKey();
    if (!CheckCutterResolution())
        return 0;

    CWordArray chosen;
    if (IsNeedMorePage() && m_OutPara.bOutputAll == 0) {
        char list[sizeof m_OutPara.szPageText + 1] = {};
        memcpy(list, m_OutPara.szPageText, sizeof m_OutPara.szPageText);
        ParsePageList(chosen, list, (int)pages.GetSize());
    } else {
        for (INT_PTR i = 0; i < pages.GetSize(); ++i)
            chosen.Add((WORD)i);
    }
    if (progress && progress->m_hWnd)
        progress->SetPos(0);

    CStringArray files;
    for (INT_PTR i = 0; i < chosen.GetSize(); ++i) {
        CString name;
        CDRect page = pages[chosen[i]];
        CString cause; // why the file could not be written, when a write failed
        const int written = jobwrite::Attempt([&] { return PrepareCutData(name, page, progress); }, 0, cause);
        if (written > 0) {
            files.Add(name);
        } else if (written == 0) {
            RemoveFiles(files);
            CString text;
            text.Format("The cut file of page %d could not be written. The cut job was not written.",
                        (int)chosen[i] + 1);
            AfxMessageBox(text + cause, MB_ICONWARNING);
            return 0;
        }
    }
    if (files.GetSize() == 0) {
        AfxMessageBox("The chosen pages hold nothing to cut. The cut job was not written.", MB_ICONWARNING);
        return 0;
    }
    return HandOverCutJob(files, title, "CutterJob.txt");
}

int CCutGraphView::PrepareCutData(CString& fileName, CDRect& page, CProgressCtrl* progress) {
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return 0;
    CCutGraphSet cut(&doc->m_EleSet);
    tagCUTOUTPARA request = CutRequest(m_OutPara, GetCurrPage());
    request.nColorIndex = m_OutPara.nColorIndex;
    CDWordArray ids;
    GetOutputEleIDs(ids);
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        cut.PrepareCutData(nullptr, (int)ids[i], &request);

    if (m_nDeviceType == CUTVIEW_DEVICE_USB)
        FillCutterParabyKey();
    // The dots count from the page's top-left corner. A quarter-turned page is turned about its clip,
    // which lies a hair beyond the page at the output's outer edges and within it at the edges it shares
    // with the next page: x' = clip left + (clip bottom - y). Its dots count from the x at which the page's
    // own lower edge lands, so that every page is counted from its own edges, as the pages upright are.
    const CDRect clip = CutPageClip(page, GetRealOutputRect(), kPageWiden);
    const CDPoint origin(m_OutPara.bRotate ? DecimalSum({clip.left, clip.bottom, -page.bottom}) : page.left,
                         page.top);
    CCutDrawOutput writer;
    SetUpWriter(writer, origin, 1);

    CFile file;
    CString name;
    int paths = 0;
    try {
        name = BeginCutFile(file);
        if (name.IsEmpty())
            return 0;
        file.Write(&m_OutPara, sizeof m_OutPara);
        paths = cut.CutPage(progress, file, &writer, clip, 0, m_OutPara.bRotate ? 0 : 1, 1, 0);
        writer.CutFinish(file);
        file.Close();
    } catch (CException*) {
        DropCutFile(file, name);
        throw;
    }
    if (paths == 0) {
        ::DeleteFile(name);
        return -1;
    }
    fileName = name;
    return 1;
}

// ---- platform

void CPlatGraphView::SetColorRecords(const tagPlatPara* records, int count) {
    delete[] m_pColorRecords;
    m_pColorRecords = nullptr;
    m_nColorRecords = 0;
    if (!records || count <= 0)
        return;
    m_pColorRecords = new tagPlatPara[count];
    std::copy(records, records + count, m_pColorRecords);
    m_nColorRecords = count;
}

int CPlatGraphView::GetAllRealOutColor(CWordArray& colours, int count) {
    colours.RemoveAll();
    colours.SetSize(0, 16);
    const int held = std::min(count, m_pColorRecords ? m_nColorRecords : 0);
    for (int c = 0; c < held; ++c)
        if (m_pColorRecords[c].nKind != 0)
            colours.Add((WORD)c);
    // better(a, b): a goes before b.
    auto better = [this](int a, int b) {
        const tagPlatPara& ra = m_pColorRecords[a];
        const tagPlatPara& rb = m_pColorRecords[b];
        if (rb.nKind == 2 && ra.nKind == 1)
            return true;
        return ra.nKind == rb.nKind && (int32_t)ra.nCount < (int32_t)rb.nCount;
    };
    const INT_PTR n = colours.GetSize();
    for (INT_PTR p = 0; p < n; ++p)
        for (INT_PTR q = p + 1; q < n; ++q)
            if (better(colours[q], colours[p])) {
                const WORD t = colours[p];
                colours[p] = colours[q];
                colours[q] = t;
            }
    return (int)n;
}

LRESULT CPlatGraphView::OnWMPrepareCutData(WPARAM, LPARAM lParam) {
    auto* progress = reinterpret_cast<CProgressCtrl*>(lParam);
    if (progress && progress->m_hWnd) {
        progress->SetRange(0, 100);
        progress->SetPos(0);
    }
    TakeDeviceBarMachine();
    LPCTSTR title = m_nDeviceType == CUTVIEW_DEVICE_USB ? "Ambrel2DUSB" : "Drelling2D";
    if (m_nDeviceType == CUTVIEW_DEVICE_USB)
        FillCutterParabyKey();
    if (!CheckCutterResolution())
        return 0;
    CString name;
    CDRect out = GetRealOutputRect();
    CString cause; // why the file could not be written, when a write failed
    const int written = jobwrite::Attempt([&] { return PrepareCutData(name, out, progress); }, 0, cause);
    if (!written) {
        AfxMessageBox(CString("The platform cut file could not be written.") + cause, MB_ICONWARNING);
        return 0;
    }
    CStringArray files;
    files.Add(name);
    return HandOverCutJob(files, title, "PlatJob.txt");
}

int CPlatGraphView::PrepareCutData(CString& fileName, CDRect& rect, CProgressCtrl* progress) {
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return 0;
    const int palette = doc->m_EleSet.GetColorManage()->GetRGBColorNumbers();
    CCutGraphSet cut(&doc->m_EleSet);
    if (m_nDeviceType == CUTVIEW_DEVICE_USB)
        FillCutterParabyKey();
    CWordArray colours;
    const int n = GetAllRealOutColor(colours, palette);
    CDWordArray ids;
    GetOutputEleIDs(ids);
    if (RefusedForOutlinesNoNumber(doc->m_EleSet, ids, [&](int c) {
            for (int i = 0; i < n; ++i)
                if (colours[i] == c)
                    return true;
            return false;
        }))
        return 0;
    CFile file;
    CString name;
    try {
        name = BeginCutFile(file);
        if (name.IsEmpty())
            return 0;
        const int32_t count = n;
        file.Write(&count, sizeof count);
        std::vector<tagNEW2DCUTOUTPARA> blocks((size_t)n);
        for (const tagNEW2DCUTOUTPARA& block : blocks)
            file.Write(&block, sizeof block);

        CCutDrawOutput writer;
        writer.SetClientOrg(CDPoint(rect.left, rect.top));
        tagCUTOUTPARA request = CutRequest(m_OutPara, GetCurrPage());
        for (int i = 0; i < n; ++i) {
            const int c = colours[i];
            const tagPlatPara& r = m_pColorRecords[c];
            cut.ClearMyself();
            request.nColorIndex = c;
            for (INT_PTR k = 0; k < ids.GetSize(); ++k)
                cut.PrepareCutData(nullptr, (int)ids[k], &request);
            m_OutPara.nRadio1233 = r.nKind != 1 ? 1 : 0;
            m_OutPara.nRadio1273 = r.nHalving != 0 ? 1 : 0;
            // The lengths travel as their bit patterns.
            PutRawInt(m_OutPara, 176, RawInt(r, 12));
            PutRawInt(m_OutPara, 180, RawInt(r, 16));
            PutRawInt(m_OutPara, 204, RawInt(r, 8));
            // A value the block's word cannot hold (typed so, or a damaged record) writes no file.
            int32_t value24 = 0;
            if (!WholeFits<int32_t>(r.fValue24, WHOLE_TRUNCATE, value24)) {
                CString why;
                why.Format("The value of colour %d (%g) is past what the cut file holds.", c,
                           BinaryWidened(r.fValue24));
                AfxMessageBox(why, MB_ICONWARNING);
                DropCutFile(file, name);
                return 0;
            }
            PutRawInt(m_OutPara, 208, value24);
            m_OutPara.bExtentValid = 0;
            SetUpWriter(writer, CDPoint(rect.left, rect.top), 0);
            cut.SetEntryExitPara(&r);
            cut.CutPage(progress, file, &writer, rect, 0, m_OutPara.bRotate ? 0 : 1, 0, 1);
            const LONG table = writer.CutTempFinish(file);
            writer.GetCutOutPara(&blocks[(size_t)i]);
            blocks[(size_t)i].nStartPointPos = (INT32)table;
        }
        file.Seek(kPlatBlocksOffset, CFile::begin);
        for (const tagNEW2DCUTOUTPARA& block : blocks)
            file.Write(&block, sizeof block);
        file.Close();
    } catch (CException*) {
        DropCutFile(file, name);
        throw;
    }
    fileName = name;
    static_assert(kPlatBlocksOffset == kPlatCountOffset + (int)sizeof(int32_t));
    static_assert(kPlatCountOffset == kDeviceHeadSize + (int)sizeof(tagMACHINE2DPARA));
    return 1;
}
