// The path design view's letter commands: cut-position paths and their cut points, the scissor (router
// contour) paths of a letter's top and bottom faces, the DXF of the cut outlines, and the job files of
// the folding and slotting machines with the slotting settings of the connected controller.
//
// Job files are written into a temporary file and handed to the device tool bar, which owns the file
// from then on. A job the bar does not take (no bar, no move-control panel) is reported and its file
// removed: it is still ours and nobody else knows its name.
#include "viewpathdesign.h"
#include "decimalword.h"

#include "activedevice.h"
#include "beamrate.h"
#include "decimalplace.h"
#include "dlgcutsetwordpos.h"
#include "dlgmachinepath.h"
#include "edit2ddoc.h"
#include "eleset.h"
#include "foldout.h"
#include "jobwrite.h"
#include "machinecutpath.h"
#include "machinepages.h"
#include "netconfigpages.h"
#include "pathkinds.h"
#include "pathletterout.h"
#include "pathmanager.h"
#include "patheditoperators.h"
#include "setwordcutpospath.h"
#include "shapemerge.h"
#include "sheetdeviceset.h"
#include "tbarusbdevslct.h"
#include "usbconfigpages.h"
#include "winport/savefile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

constexpr UINT WM_CUTWORDPATHEDIT = WM_USER + 162; // to the main window: start the path edit tool
constexpr UINT IDS_DEVICESET_CAPTION = 40083;
constexpr UINT SLOT_SPEED_PAGE_ID = 51005;
constexpr double FOLD_FIRST_TOLERANCE = 0.0254;
constexpr double POSITION_EPS = 0.00001;
constexpr int DXF_FIRST_HANDLE = 63;

constexpr const char* MSG_NOT_HANDED_OVER =
    "The job was not handed over to the controller (no device tool bar or move-control panel).";
constexpr const char* MSG_FOLD_DEVICE =
    "Fold jobs are written for a network controller: connect and open one.";
constexpr const char* MSG_DEVICE_RECORDS = "The settings of the controller could not be read.";
constexpr const char* MSG_TEMP_FILE = "The temporary job file could not be made.";
constexpr const char* MSG_END_VALUES = "A speed or length typed is past what the job's end record holds.";
constexpr const char* MSG_FOLD_VALUES = "The fold values or the fold-set tables cannot be used for the job.";
constexpr const char* MSG_DXF_FILE = "The file could not be created:\n";
constexpr const char* MSG_DXF_WRITE = "The file could not be written:\n";

bool IsNetDevice(int type) {
    return type == 3 || type == 4;
}

// The elements a letter command works on: the selection in its order, else every element of the page.
void LetterElements(CEleSet& set, int page, CDWordArray& ids) {
    ids.RemoveAll();
    const int selected = set.GetSelEleNumbers();
    if (selected == 0) {
        set.GetAllEleID(ids, page);
        return;
    }
    for (int i = 0; i < selected; ++i)
        ids.Add((DWORD)set.GetSelEleID(i));
}

// The cut-position paths of the elements, each element's in priority order.
std::vector<CSetWordCutPosPath*> CutWordPaths(CPathManager& manager, const CDWordArray& ids) {
    std::vector<CSetWordCutPosPath*> out;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        CWordArray paths;
        manager.GetPathIDArray(paths, (int)ids[i]);
        for (INT_PTR k = 0; k < paths.GetSize(); ++k) {
            CBasePath* path = manager.GetPath(paths[k]);
            if (path && path->GetDesignPathType() == DESIGN_PATH_SET_WORD_CUT_POS)
                if (auto* cut = dynamic_cast<CSetWordCutPosPath*>(path))
                    out.push_back(cut);
        }
    }
    return out;
}

// Ring starts from the segment counts.
void RingStarts(const CWordArray& counts, CDWordArray& starts) {
    starts.RemoveAll();
    DWORD first = 0;
    for (INT_PTR r = 0; r < counts.GetSize(); ++r) {
        starts.Add(first);
        first += counts[r];
    }
}

// The segment indexes [first, end) of ring r; an empty run for a ring outside the lists.
void RingRun(INT_PTR r, const CDWordArray& starts, const CWordArray& counts, INT_PTR segments, INT_PTR& first,
             INT_PTR& end) {
    first = end = 0;
    if (r < 0 || r >= starts.GetSize() || r >= counts.GetSize())
        return;
    first = std::min<INT_PTR>((INT_PTR)starts[r], segments);
    end = std::min<INT_PTR>(first + counts[r], segments);
}

// Per ring the sum of its lengths; returns the total.
double RingLengths(const CArray<double, double>& lengths, const CDWordArray& starts, const CWordArray& counts,
                   CArray<double, double>& out) {
    out.RemoveAll();
    double total = 0;
    for (INT_PTR r = 0; r < counts.GetSize(); ++r) {
        INT_PTR first, end;
        RingRun(r, starts, counts, lengths.GetSize(), first, end);
        double sum = 0;
        for (INT_PTR j = first; j < end; ++j)
            sum += lengths[j];
        out.Add(sum);
        total += sum;
    }
    return total;
}

struct FoldResults {
    CArray<double, double> lengths, seconds, thirds;
    CWordArray kinds, counts;
    CDWordArray starts;
};

void CollectFold(const std::vector<CSetWordCutPosPath*>& paths, double tolerance, FoldResults& out) {
    for (CSetWordCutPosPath* path : paths)
        path->GetLastFoldResult(out.lengths, out.seconds, out.thirds, out.kinds, out.counts, tolerance);
    RingStarts(out.counts, out.starts);
}

// A new empty temporary file named into path (MAX_PATH bytes); false when the folder's names do not fit.
bool MakeJobTempFile(char* path) {
    std::memset(path, 0, MAX_PATH);
    char folder[MAX_PATH] = {};
    const DWORD n = GetTempPath(MAX_PATH, folder);
    // The folder, a separator and the 12 characters of the file's name must fit.
    if (n == 0 || n + 14 >= MAX_PATH)
        return false;
    return GetTempFileName(folder, "slt", 0, path) != 0;
}

// Removes a job file that is not handed over and says why.
void DropJob(char* path, const char* why) {
    if (path[0])
        DeleteFile(path);
    std::memset(path, 0, MAX_PATH);
    AfxMessageBox(why, MB_OK | MB_ICONWARNING);
}

void CopyOrder(const CArray<WORD, WORD>& from, CWordArray& to) {
    to.RemoveAll();
    for (INT_PTR i = 0; i < from.GetSize(); ++i)
        to.Add(from[i]);
}

// A fold or slot job with a cut-position path that lays nothing is refused before anything is asked or
// written, naming each such path: no job leaves a path out and is told as written.
bool RefusedForMissingOutput(const std::vector<CSetWordCutPosPath*>& paths) {
    const CString list = PathsMissingOutput(std::vector<CBasePath*>(paths.begin(), paths.end()));
    if (list.IsEmpty())
        return false;
    AfxMessageBox("The job was not written: these paths have nothing to send.\n" + list, MB_OK | MB_ICONSTOP);
    return true;
}

// The common frame of the creating commands: for each selected element in selection order the path
// that make builds (null: none), added to the manager and drawn at once; the paths that lay nothing are
// told at the end.
template <class Make>
void MakeSelectedPaths(CEleSet& set, CPathManager& manager, CDC& dc, CDrawOutput* output, CDRect visible,
                       Make make) {
    CString laidNothing;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        CBasePath* path = make(set.GetSelEleID(i));
        laidNothing += CViewPathDesign::LaidNothingLine(path);
        const int index = path ? manager.AddNewPath(path) : -1;
        if (index >= 0)
            manager.DrawSinglePath(&dc, output, visible, index);
    }
    CViewPathDesign::TellLaidNothing(laidNothing);
}

} // namespace

// ---- shared pieces of the job output

namespace letterout {

CString LetterJobName(const CString& pathName) {
    CString name = pathName;
    const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (slash >= 0)
        name = name.Mid(slash + 1);
    const int dot = name.Find('.');
    if (dot >= 0)
        name = name.Left(dot);
    name = name.Left(8);
    if (name.IsEmpty())
        name = "new";
    return name + ".dat";
}

CString JobDestName(const CString& fileName) {
    const int dot = fileName.ReverseFind('.');
    return (dot >= 0 ? fileName.Left(dot) : fileName) + ".dat";
}

std::vector<SlotStep> PlanSlotJob(const CWordArray& order, const CArray<double, double>& lengths,
                                  const CWordArray& kinds, const CDWordArray& starts,
                                  const CWordArray& counts, int mode, double gap, double cutOff,
                                  double allowance) {
    struct Segment {
        double length;
        int kind;
    };
    const INT_PTR segments = std::min(lengths.GetSize(), kinds.GetSize());
    // The rings in output order, with the notch allowance taken off every notch but a ring's first segment.
    std::vector<std::vector<Segment>> rings;
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        INT_PTR first, end;
        RingRun(order[i], starts, counts, segments, first, end);
        std::vector<Segment> ring;
        for (INT_PTR j = first; j < end; ++j) {
            Segment s{lengths[j], (int)kinds[j]};
            if (j > first && s.kind == 1 && s.length > allowance)
                s.length -= allowance;
            ring.push_back(s);
        }
        rings.push_back(ring);
    }

    if (mode == 1) {
        // One strip: each ring followed by the gap (with its last notch kind), the notch kinds inverted,
        // every notch moved on by the cut-off offset, then sorted along the strip.
        std::vector<Segment> marks; // positions along the strip
        double p = 0;
        for (const auto& ring : rings) {
            std::vector<Segment> run = ring;
            run.push_back({gap, ring.empty() ? 0 : ring.back().kind});
            for (const Segment& s : run) {
                p += s.length;
                const int kind = 1 - s.kind;
                marks.push_back({kind == 1 ? p + cutOff : p, kind});
            }
        }
        std::stable_sort(marks.begin(), marks.end(),
                         [](const Segment& a, const Segment& b) { return a.length < b.length; });
        std::vector<Segment> one;
        double previous = 0;
        for (const Segment& m : marks) {
            one.push_back({m.length - previous, m.kind});
            previous = m.length;
        }
        rings.assign(1, one);
    }

    std::vector<SlotStep> steps;
    std::deque<double> pending; // cut-off positions along the strip, ascending
    double P = 0;
    auto move = [&](double L, int kind) {
        double at = P;
        // Every cut-off that falls within this move is made on the way, from the position reached.
        while (!pending.empty() && pending.front() < P + L + POSITION_EPS) {
            const double c = pending.front();
            pending.pop_front();
            const double feed = std::max(0.0, c - at);
            steps.push_back({true, feed, 0});
            at += feed;
        }
        steps.push_back({false, std::max(0.0, P + L - at), kind});
        P += L;
    };
    for (size_t k = 0; k < rings.size(); ++k) {
        move(k == 0 ? 0.0 : gap, 0);
        for (const auto& s : rings[k])
            move(s.length, s.kind);
        pending.push_back(P + gap / 2 + cutOff);
    }
    for (double c : pending) {
        steps.push_back({true, c - P, 0});
        P = c;
    }
    return steps;
}

} // namespace letterout

// ---- cut positions and scissor paths

void CViewPathDesign::OnCutWordSetPoint() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CDlgCutSetWordPos dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    CEleSet& set = doc->m_EleSet;
    CClientDC dc(this);
    MakeSelectedPaths(set, *manager, dc, GetDrawOutput(), GetClientPageRect(), [&](int id) -> CBasePath* {
        manager->DeletePath(id);
        auto* path = new CSetWordCutPosPath(id, 1);
        CRingArray scratch;
        path->Calc(id, *set.ReadPureGraphRing(id, scratch), dlg.m_Para.fLowerLength, dlg.m_Para.fUpperLength,
                   dlg.m_Para.fLineAngle, dlg.m_Para.fStartTol);
        return path;
    });
}

// A router contour path of the element for one face (extend style 1 top, 2 bottom) with the dialog's
// parameters, on the contour side.
static CMachineCutPath* NewFacePath(CDlgMachineCut& dlg, int id, int style) {
    auto* path = new CMachineCutPath(id, dlg.m_nPriority);
    path->SetExtendStyle(style);
    dlg.SetLastPara(path);
    path->m_nSide = 0;
    return path;
}

void CViewPathDesign::OnScissorTop() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CDlgMachineCut dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    CEleSet& set = doc->m_EleSet;
    CClientDC dc(this);
    MakeSelectedPaths(set, *manager, dc, GetDrawOutput(), GetClientPageRect(), [&](int id) -> CBasePath* {
        manager->DeletePath(id);
        CMachineCutPath* path = NewFacePath(dlg, id, 1);
        CRingArray scratch;
        path->Calc(id, *set.ReadPureGraphRing(id, scratch));
        return path;
    });
}

void CViewPathDesign::OnScissorBottom() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CDlgMachineCut dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    CClientDC dc(this);
    const double v = DecimalValue(dlg.m_Para.fOffsetDist);
    const bool offset = dlg.m_Para.bOffset != 0 && std::fabs(v) > POSITION_EPS;
    MakeSelectedPaths(doc->m_EleSet, *manager, dc, GetDrawOutput(), GetClientPageRect(),
                      [&](int id) -> CBasePath* {
                          CBasePath* top = manager->GetExtendPath(id, 1);
                          if (!top)
                              return nullptr;
                          CMachineCutPath* path = NewFacePath(dlg, id, 2);
                          CRingArray result;
                          top->GetResultRegion(result);
                          if (CBasePath* old = manager->GetExtendPath(id, 2))
                              manager->DeletePath(old);
                          CRingArray grown;
                          // The border distance is the whole width across: -2v grows the top face by v on
                          // every side.
                          if (offset)
                              GetBorderData(nullptr, grown, result, -2.0 * v, 0, 1);
                          path->Calc(id, offset ? grown : result);
                          return path;
                      });
}

// ---- cut points through the path edit tool

void CViewPathDesign::OnCutWordPathEdit() {
    CPathManager* manager = GetPathManager();
    if (manager && !manager->IsShowSort()) {
        CDRect page = GetPageOutRect();
        manager->ResetShowSort(page);
        Invalidate();
    }
    SendToMainWindow(WM_CUTWORDPATHEDIT, 0, 0);
}

// The cut-point edits keep the picked ring where it is; the tool is handed its ring again.
void CViewPathDesign::OnCutWordPathAdd() {
    int path = -1, ring = -1;
    CDPoint point;
    CToolPathEditOperator* tool = GetPathEditPick(path, ring, point);
    if (!tool || GetPathManager()->AddNewCutWordPt(path, ring, point, GetSnapDist()) <= 0)
        return;
    tool->SetNewRing(ring);
    Invalidate(TRUE);
}

void CViewPathDesign::OnCutWordPathDelete() {
    CToolPathEditOperator* tool = GetPathEditTool();
    CPathManager* manager = GetPathManager();
    if (!tool || !manager)
        return;
    int path = -1, ring = -1;
    CDPoint point;
    if (tool->GetPathEditInfo(path, ring, point)) {
        if (manager->RemoveNewCutWordPt(path, ring, point, GetSnapDist()) < 0)
            return;
        tool->SetNewRing(ring);
        Invalidate(TRUE);
        return;
    }
    CArray<CDPoint, CDPoint> points;
    if (!tool->GetPathSlctPoints(path, points))
        return;
    CDPointArray chosen;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        chosen.Add(points[i]);
    if (manager->RemoveNewCutWordPt(path, chosen) < 0)
        return;
    Invalidate(TRUE);
}

void CViewPathDesign::OnCutWordSetStart() {
    int path = -1, ring = -1;
    CDPoint point;
    CToolPathEditOperator* tool = GetPathEditPick(path, ring, point);
    if (!tool || !GetPathManager()->SetPathStart(path, ring, point))
        return;
    tool->SetNewRing(ring);
    Invalidate(TRUE);
}

void CViewPathDesign::OnCutWordInnerChange() {
    int path = -1, ring = -1;
    CDPoint point;
    CToolPathEditOperator* tool = GetPathEditPick(path, ring, point);
    if (!tool || GetPathManager()->ReverseNewCutWordInner(path, ring, point, GetSnapDist()) < 0)
        return;
    tool->SetNewRing(ring);
    Invalidate(TRUE);
}

void CViewPathDesign::OnCutWordReverse() {
    int path = -1, ring = -1;
    CDPoint point;
    CToolPathEditOperator* tool = GetPathEditPick(path, ring, point);
    if (!tool || !GetPathManager()->ReversePathRing(path, ring))
        return;
    tool->SetNewRing(ring);
    Invalidate(TRUE);
}

// ---- DXF of the cut outlines

void CViewPathDesign::OnCutWordSendDXF() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CFileDialog dlg(FALSE, "dxf", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "dxf files(*.dxf)|*.dxf|All Files(*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString name = dlg.GetPathName();
    CSaveFile file; // a file of that name is replaced only by a whole drawing
    if (!file.Open(name)) {
        AfxMessageBox(CString(MSG_DXF_FILE) + name, MB_OK | MB_ICONWARNING);
        return;
    }
    static const char head[] = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    static const char tail[] = "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    const CString failed = CString(MSG_DXF_WRITE) + name;
    jobwrite::Guarded(failed, [&] {
        file.Write(head, sizeof head - 1);
        CDWordArray ids;
        doc->m_EleSet.GetAllEleID(ids, GetCurrPage());
        // y up, as DXF has it: the page's point (x, y) is written as (x, H - y), worked out on the decimals
        // of the two (a point on a decimal grid is written as that decimal).
        const double height = doc->OutputPageRect(GetCurrPage()).Height();
        int handle = DXF_FIRST_HANDLE;
        for (CSetWordCutPosPath* path : CutWordPaths(*manager, ids)) {
            CRingArray rings;
            path->GetLastRing(rings);
            PlaceOnDecimals(rings, 0, height, true);
            // An outline the file cannot hold whole refuses the file: the one the user had stays as it was.
            if (rings.WriteDXF(file, handle) != 1)
                throw std::runtime_error("A point of an outline is not a number or lies too far out for the "
                                         "file's numbers. The file was left as it was.");
        }
        file.Write(tail, sizeof tail - 1);
        file.Close();
    });
}

// ---- the controller and the hand-over

int CViewPathDesign::GetOutDeviceType() {
    return ::GetActiveDeviceType();
}

int CViewPathDesign::ReadOutNetDevice(tagNETDEVICEPARA& device, tagNETSPEEDPARA& first,
                                      tagNETSPEEDPARA& second, tagNETSWEEPACCPARA& block) {
    return GetActiveNetDeviceParas(device, first, second, block);
}

int CViewPathDesign::ReadOutUSBDevice(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second) {
    return GetActiveDeviceParas(device, first, second);
}

int CViewPathDesign::WriteOutNetDevice(tagNETDEVICEPARA& device, tagNETSPEEDPARA& first,
                                       tagNETSPEEDPARA& second, tagNETSWEEPACCPARA& block) {
    return WriteActiveNetDeviceParas(device, first, second, block);
}

int CViewPathDesign::WriteOutUSBDevice(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second) {
    return WriteActiveDeviceParas(device, first, second);
}

CTBarUSBDevSlct* CViewPathDesign::GetDeviceToolBar() {
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->GetSafeHwnd()))
        return nullptr;
    CTBarUSBDevSlct* bar = nullptr;
    main->SendMessage(WM_GET_USB_DEV_CNNT, reinterpret_cast<WPARAM>(&bar), 0);
    return bar;
}

int CViewPathDesign::HandOverJob(char* path, const CString& fileName, int flag) {
    CTBarUSBDevSlct* bar = GetDeviceToolBar();
    char dest[MAX_PATH] = {};
    const CString name = letterout::JobDestName(fileName);
    std::strncpy(dest, name, MAX_PATH - 1);
    if (!bar || !bar->TransDataSrcToDst(path, dest, 1, flag, 1)) {
        DropJob(path, MSG_NOT_HANDED_OVER);
        return 0;
    }
    return 1;
}

// ---- fold output

void CViewPathDesign::FillFoldCosTable(double table[FOLD_ANGLE_ENTRIES]) {
    for (int i = 0; i < FOLD_ANGLE_ENTRIES; ++i) {
        const double a = i * 0.0174532925;
        const double b = 8.21 * std::cos(a);
        const double c = b - 5.99;
        if (std::fabs(c) < 0.00001) {
            table[i] = 1.570796325;
            continue;
        }
        const double d = 8.21 * std::sin(a);
        table[i] = b > 5.99001 ? std::atan(d / c) : 3.14159265 - std::atan(d / (5.99 - b));
    }
}

int CViewPathDesign::WriteFoldData(char* path, CWordArray& order, CArray<double, double>& lengths,
                                   CArray<double, double>& seconds, CArray<double, double>& thirds,
                                   CWordArray& kinds, CDWordArray& starts, CWordArray& counts, double speed,
                                   double factor, double tolerance, CString& foldSet) {
    if (!MakeJobTempFile(path)) {
        DropJob(path, MSG_TEMP_FILE);
        return 0;
    }
    int endSpeed = 0; // the end record's whole speed
    if (!WholeFits<int>(speed, WHOLE_TRUNCATE, endSpeed)) {
        DropJob(path, MSG_END_VALUES);
        return 0;
    }
    tagNETDEVICEPARA device{};
    tagNETSPEEDPARA first{}, second{};
    tagNETSWEEPACCPARA block{};
    if (!IsNetDevice(GetOutDeviceType())) {
        DropJob(path, MSG_FOLD_DEVICE);
        return 0;
    }
    if (!ReadOutNetDevice(device, first, second, block)) {
        DropJob(path, MSG_DEVICE_RECORDS);
        return 0;
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) {
        DropJob(path, MSG_TEMP_FILE);
        return 0;
    }
    double angles[FOLD_ANGLE_ENTRIES];
    FillFoldCosTable(angles);
    CArray<double, double> table1, table2;
    LoadFoldParameters(foldSet, table1, table2);
    BOOL ok = TRUE;
    jobwrite::UnfinishedJob unfinished(file, path);
    if (!jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
            char check[16] = {};
            CDWordArray periods;
            CWordArray repeats;
            NetFoldWriteStartOutFile(file, device, first, periods, repeats);
            const INT_PTR segments =
                std::min({lengths.GetSize(), seconds.GetSize(), thirds.GetSize(), kinds.GetSize()});
            for (INT_PTR i = 0; ok && i < order.GetSize(); ++i) {
                if (order[i] >= counts.GetSize())
                    continue; // not a ring of this job
                INT_PTR j, end;
                RingRun(order[i], starts, counts, segments, j, end);
                for (; ok && j < end; ++j) {
                    if (kinds[j] == 1)
                        ok = NetFoldWriteLineInfo(file, check, lengths[j], thirds[j], device, angles, table1,
                                                  table2);
                    else
                        ok = NetFoldWriteClockArcInfo(file, check, lengths[j], thirds[j], seconds[j],
                                                      kinds[j] == 2 ? 1 : 0, factor, tolerance, device,
                                                      angles, table1, table2);
                }
                if (ok)
                    NetFoldWriteCutInfo(file, check);
            }
            if (ok)
                NetFoldWriteEndOutFile(file, check, endSpeed);
            file.Close();
        })) {
        std::memset(path, 0, MAX_PATH);
        return 0;
    }
    if (!ok) {
        DropJob(path, MSG_FOLD_VALUES);
        return 0;
    }
    unfinished.Keep();
    return 1;
}

void CViewPathDesign::OnFoldOut() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CDWordArray ids;
    LetterElements(doc->m_EleSet, GetCurrPage(), ids);
    const std::vector<CSetWordCutPosPath*> paths = CutWordPaths(*manager, ids);
    if (RefusedForMissingOutput(paths))
        return;
    FoldResults shown;
    CollectFold(paths, FOLD_FIRST_TOLERANCE, shown);
    CArray<double, double> ringLengths;
    const double total = RingLengths(shown.lengths, shown.starts, shown.counts, ringLengths);

    CDlgFoldOut dlg(this);
    CTBarUSBDevSlct* bar = GetDeviceToolBar();
    dlg.m_pCnnt = bar ? &bar->m_USBCnnt : nullptr;
    dlg.SetInitRingLengthArray(ringLengths);
    dlg.m_fTotalAll = (float)total;
    dlg.m_strFileName = letterout::LetterJobName(doc->GetPathName());
    if (dlg.DoModal() != IDOK)
        return;

    // Collected again with the dialog's tolerance: the segments, and so the ring starts, may differ.
    FoldResults job;
    // The second fold length typed: it counts an arc's pieces in the job.
    const double fold2 = DecimalValue(dlg.m_fFold2);
    CollectFold(paths, fold2, job);
    CWordArray order;
    CopyOrder(dlg.m_arrOutOrder, order);
    char path[MAX_PATH] = {};
    if (!WriteFoldData(path, order, job.lengths, job.seconds, job.thirds, job.kinds, job.starts, job.counts,
                       DecimalValue(dlg.m_fSpeed), dlg.m_dFold1, fold2, dlg.m_strFoldSet))
        return;
    HandOverJob(path, dlg.m_strFileName, dlg.m_nSend);
}

void CViewPathDesign::OnFoldReboundTest() {
    CDlgReboundTest dlg(this);
    CTBarUSBDevSlct* bar = GetDeviceToolBar();
    dlg.m_pCnnt = bar ? &bar->m_USBCnnt : nullptr;
    dlg.DoModal();
}

// ---- slot output

int CViewPathDesign::WriteSlotData(char* path, CWordArray& order, CArray<double, double>& lengths,
                                   CWordArray& kinds, CDWordArray& starts, CWordArray& counts, double speed1,
                                   double speed2, double third, double allowance) {
    if (!MakeJobTempFile(path)) {
        DropJob(path, MSG_TEMP_FILE);
        return 0;
    }
    int endWords[3] = {}; // the end record's two whole speeds and length
    if (!WholeFits<int>(speed1, WHOLE_TRUNCATE, endWords[0]) ||
        !WholeFits<int>(speed2, WHOLE_TRUNCATE, endWords[1]) ||
        !WholeFits<int>(third, WHOLE_TRUNCATE, endWords[2])) {
        DropJob(path, MSG_END_VALUES);
        return 0;
    }
    const bool net = IsNetDevice(GetOutDeviceType());
    tagNETDEVICEPARA netDevice{};
    tagNETSPEEDPARA netFirst{}, netSecond{};
    tagNETSWEEPACCPARA block{};
    tagDEVICEPARA device{};
    tagSPEEDPARA first{}, second{};
    int mode = 0;
    double gap = 0, cutOff = 0;
    if (net) {
        if (!ReadOutNetDevice(netDevice, netFirst, netSecond, block)) {
            DropJob(path, MSG_DEVICE_RECORDS);
            return 0;
        }
        tagNETSLOTPARA slot{};
        std::memcpy(&slot, &block, sizeof slot);
        mode = slot.wMode;
        gap = slot.nGap * 0.01;
        cutOff = slot.nCutOff * 0.01;
    } else {
        if (!ReadOutUSBDevice(device, first, second)) {
            DropJob(path, MSG_DEVICE_RECORDS);
            return 0;
        }
        mode = device.nOutputMode;
        gap = device.nPulseFreqChoice * 0.01;
        cutOff = (uint16_t)device.nLength1 * 0.01;
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) {
        DropJob(path, MSG_TEMP_FILE);
        return 0;
    }
    jobwrite::UnfinishedJob unfinished(file, path);
    if (!jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
            const std::vector<letterout::SlotStep> steps =
                letterout::PlanSlotJob(order, lengths, kinds, starts, counts, mode, gap, cutOff, allowance);
            char check[16] = {};
            CDWordArray periods;
            CWordArray repeats;
            if (net)
                NetSlotWriteStartOutFile(file, netDevice, netFirst, periods, repeats);
            else
                SlotWriteStartOutFile(file, device, first, periods, repeats);
            for (const letterout::SlotStep& s : steps) {
                if (net && s.cutOff)
                    NetSlotWriteAdvCutInfo(file, check, s.length, netDevice, netFirst);
                else if (net)
                    NetSlotWriteNormalNewLine(file, check, s.length, (short)s.mark, netDevice, netFirst);
                else if (s.cutOff)
                    SlotWriteAdvCutInfo(file, check, s.length, device, first);
                else
                    SlotWriteNormalNewLine(file, check, s.length, (short)s.mark, device, first);
            }
            SlotWriteEndOutFile(file, check, endWords[0], endWords[1], endWords[2]);
            file.Close();
        })) {
        std::memset(path, 0, MAX_PATH);
        return 0;
    }
    unfinished.Keep();
    return 1;
}

void CViewPathDesign::OnSlotOut() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CDWordArray ids;
    LetterElements(doc->m_EleSet, GetCurrPage(), ids);
    CArray<double, double> lengths;
    CWordArray kinds, counts;
    const std::vector<CSetWordCutPosPath*> paths = CutWordPaths(*manager, ids);
    if (RefusedForMissingOutput(paths))
        return;
    for (CSetWordCutPosPath* path : paths)
        path->GetLastResult(lengths, kinds, counts);
    CDWordArray starts;
    RingStarts(counts, starts);
    CArray<double, double> ringLengths;
    const double total = RingLengths(lengths, starts, counts, ringLengths);

    CDlgSlotOut dlg(this);
    dlg.SetInitRingLengthArray(ringLengths);
    dlg.m_fTotalAll = (float)total;
    dlg.m_strFileName = letterout::LetterJobName(doc->GetPathName());
    if (dlg.DoModal() != IDOK)
        return;
    CWordArray order;
    CopyOrder(dlg.m_arrOutOrder, order);
    char path[MAX_PATH] = {};
    // The speeds and lengths typed, as their decimals: the notch allowance comes off every notch's length.
    if (!WriteSlotData(path, order, lengths, kinds, starts, counts, DecimalValue(dlg.m_fSpeed),
                       DecimalValue(dlg.m_fSpeed2), DecimalValue(dlg.m_fLength), DecimalValue(dlg.m_fMark)))
        return;
    HandOverJob(path, dlg.m_strFileName, dlg.m_nSend);
}

// ---- slotting settings of the controller

void CViewPathDesign::OnSlotCfg() {
    if (IsNetDevice(GetOutDeviceType()))
        OnSlotNetCfg();
    else
        OnSlotUSBCfg();
}

void CViewPathDesign::OnSlotNetCfg() {
    tagNETDEVICEPARA device{};
    tagNETSPEEDPARA first{}, second{};
    tagNETSWEEPACCPARA block{};
    if (!ReadOutNetDevice(device, first, second, block))
        return;
    tagNETSLOTPARA slot{};
    std::memcpy(&slot, &block, sizeof slot);
    CSheetNetDeviceSet sheet(IDS_DEVICESET_CAPTION, this);
    CPageNetDevBaseAttr attr;
    CPageNetCutSpeedParaSet speed(SLOT_SPEED_PAGE_ID);
    CPageSlotMoreSet slotPage;
    attr.SetInitData(device);
    speed.SetInitData(device, first);
    slotPage.SetNetInitData(slot);
    sheet.AddPage(&attr);
    sheet.AddPage(&speed);
    sheet.AddPage(&slotPage);
    if (sheet.DoModal() != IDOK)
        return;
    attr.GetLastData(device);
    speed.GetLastData(first);
    slotPage.GetNetLastData(slot);
    std::memcpy(&block, &slot, sizeof slot);
    if (WriteOutNetDevice(device, first, second, block) != 1)
        AfxMessageBox(DEVICE_SETTINGS_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
}

void CViewPathDesign::OnSlotUSBCfg() {
    tagDEVICEPARA device{};
    tagSPEEDPARA first{}, second{};
    if (!ReadOutUSBDevice(device, first, second))
        return;
    CSheetDeviceSet sheet(IDS_DEVICESET_CAPTION, this);
    CPageUSBDevAttr attr;
    CPageUSBDevSpeedPara speed(SLOT_SPEED_PAGE_ID);
    CPageSlotMoreSet slotPage;
    attr.SetInitData(device);
    speed.SetInitData(device, first);
    slotPage.SetInitData(device);
    sheet.AddPage(&attr);
    sheet.AddPage(&speed);
    sheet.AddPage(&slotPage);
    for (;;) {
        if (sheet.DoModal() != IDOK)
            return;
        attr.GetData(device);
        if (speed.GetData(first)) {
            slotPage.GetData(device);
            // The second speed record goes back as it was read.
            if (WriteOutUSBDevice(device, first, second) != 1)
                AfxMessageBox(DEVICE_SETTINGS_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        sheet.SetActivePage(1);
    }
}
