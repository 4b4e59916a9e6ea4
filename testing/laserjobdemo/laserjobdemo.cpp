// The path model's road to a controller, for demonstrations: contours to a laser job on a network
// controller, without the design program's views.
//
//   laserjobdemo <work folder> <controller address> <controller port>
//
// It writes a ring file (a frame and the word "LASER" from an installed font) into the work folder and
// loads it back; gives a path manager cut paths on the frame (a pass with a lead-in, one with an overcut), a sweep
// path on the word and an image path of a generated picture; opens a connection to the controller named
// by its address and port and hands it out as the host's main window does; writes the job for that
// controller into <work>/laserjob.dat, draws the paths with their order numbers into <work>/laserjob.png,
// sends the file to the controller's drive S as LASERJOB.DAT and waits for the transfer's end. Each step
// prints one line; the last one names the file sent.
//
// Exit codes: 0 the road was walked, 2 bad arguments, 3 a step failed (the line says which).
#include "activedevice.h"
#include "ctrlfilecheck.h"
#include "drawoutput.h"
#include "jobupload.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "pathmanager.h"
#include "rasterkit.h"
#include "ringarray.h"
#include "truetypering.h"
#include "winport.h"
#include "winport/png.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kFrameEle = 1, kWordEle = 2, kImageEle = 3;
constexpr double kFontUnitsPerMm = 10.0; // the word's font is 120 units high: 12 mm
constexpr int kPixelsPerMm = 8;          // the drawing
const CDRect kJob(0, 0, 120, 80);        // mm

// The host's main window: hands out the connection when asked.
class HostWindow : public CWnd {
public:
    HostWindow() { CreateEx(0, nullptr, "laserjobdemo", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~HostWindow() override {
        if (m_hWnd)
            DestroyWindow();
    }
    CUSBDevCnnt* cnnt = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GET_USB_DEV_CNNT) {
            *reinterpret_cast<CUSBDevCnnt**>(lParam) = cnnt;
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

[[noreturn]] void Fail(const char* what) {
    std::printf("[laserjob] FAILED: %s\n", what);
    std::fflush(stdout);
    std::exit(3);
}

template <typename Done> bool WaitFor(Done done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The frame (a 100 x 60 mm rectangle at (10, 10)) and the word, in millimetres, as one ring set: the
// frame is ring 0.
void MakeRings(CRingArray& rings) {
    CDPointArray frame;
    for (const CDPoint& p : {CDPoint(10, 10), CDPoint(110, 10), CDPoint(110, 70), CDPoint(10, 70), CDPoint(10, 10)})
        frame.Add(const_cast<CDPoint&>(p));
    rings.AddNewRing(frame);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont((int)(12 * kFontUnitsPerMm), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    "DejaVu Sans");
    CFont* old = dc.SelectObject(&font);
    CRingArray word;
    unsigned char text[] = "LASER";
    const int ok = GetTTFTextBorder(word, &dc, POINT{0, 0}, text, 5);
    dc.SelectObject(old);
    if (!ok || word.GetRingNumbers() == 0)
        Fail("no outline of the word from the font DejaVu Sans");
    word.Stretch(CDPoint(0, 0), 1 / kFontUnitsPerMm, 1 / kFontUnitsPerMm);
    const CDRect r = word.GetOutRect();
    word.MoveGraph(20 - r.left, 18 - r.top, 0);
    rings.Add(word);
}

// A 160 x 100 picture of grey rings around its middle, 24 bits a pixel.
HDIB MakePicture() {
    const int w = 160, h = 100;
    const DWORD row = DibRowBytes(w, 24);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (size_t)row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, 24, BI_RGB, row * (DWORD)h, 0, 0, 0, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - w / 2.0, (y - h / 2.0) * 1.6);
            const BYTE v = (BYTE)(127.5 + 127.5 * std::cos(d / 6.0));
            BYTE* px = p + sizeof hdr + (size_t)y * row + 3 * x;
            px[0] = px[1] = px[2] = v;
        }
    GlobalUnlock(dib);
    return dib;
}

tagLASERMODEINFO DemoMode() {
    tagLASERMODEINFO m{};
    std::strcpy(m.szName, "DEMO");
    m.byPower = 60;
    m.byMinPower = 10;
    m.nStartPower = 60;
    m.nScale = 100;
    m.nPowerPoints = 2;
    m.nPowerX[0] = 0, m.nPowerY[0] = 10;
    m.nPowerX[1] = 255, m.nPowerY[1] = 60;
    return m;
}

const char* KindName(int kind) {
    switch (kind) {
    case DESIGN_PATH_LASER_CUT:
        return "laser cut";
    case DESIGN_PATH_LASER_SWEEP:
        return "laser sweep";
    case DESIGN_PATH_LASER_IMAGE:
        return "laser image";
    default:
        return "path";
    }
}

// The order number a path keeps for its drawing.
struct OrderNumber : CBasePath {
    static int Of(CBasePath* path) { return path->*(&OrderNumber::m_nOrderNum); }
};

// The paths write their order numbers in blue, right edge and bottom at the lower left corner of their
// range, so the numbers of paths sharing that corner (the frame's two passes) land on each other. They are
// written again side by side there: the first one at the corner, each further one to its left.
void SpreadSharedOrderNumbers(CDC& dc, CDrawOutput& out, CPathManager& manager) {
    std::vector<std::pair<CPoint, std::vector<int>>> corners; // corner and the numbers written there
    for (int i = 0; i < manager.GetAllPathNumber(); ++i) {
        CBasePath* path = manager.GetPath(i);
        double z1 = 0, z2 = 0;
        const CDRect range = path->GetOutRange(z1, z2);
        const CPoint at = out.PPtoCP(CDPoint(range.left, range.bottom));
        auto it = std::find_if(corners.begin(), corners.end(),
                               [&](const auto& c) { return c.first.x == at.x && c.first.y == at.y; });
        if (it == corners.end())
            corners.push_back({at, {OrderNumber::Of(path)}});
        else
            it->second.push_back(OrderNumber::Of(path));
    }
    const COLORREF oldColour = dc.SetTextColor(PATH_ORDER_TEXT_COLOR);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    for (const auto& [at, numbers] : corners) {
        if (numbers.size() < 2)
            continue;
        int x = at.x;
        const int height = dc.GetTextExtent("0").cy;
        int widest = 0;
        for (int n : numbers) {
            CString text;
            text.Format("%d", n);
            widest = std::max(widest, (int)dc.GetTextExtent(text).cx);
        }
        // The overlapping numbers go: their box lies left of and above the corner, outside the range.
        dc.FillSolidRect(at.x - widest, at.y - height, widest, height, RGB(255, 255, 255));
        for (int n : numbers) {
            CString text;
            text.Format("%d", n);
            dc.TextOut(x, at.y, text, text.GetLength());
            x -= dc.GetTextExtent(text + " ").cx;
        }
    }
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: laserjobdemo <work folder> <controller address> <controller port>\n");
        return 2;
    }
    const std::string work = argv[1];
    const std::string address = argv[2];
    const int port = std::atoi(argv[3]);
    if (port <= 0 || port > 65535)
        return 2;
    winport::SetProgramFolder(work.c_str());
    CWinApp app;
    HostWindow host;
    app.m_pMainWnd = &host;

    // The ring file, written and read back.
    const std::string ringPath = work + "/shapes.rng";
    {
        CRingArray rings;
        MakeRings(rings);
        CFile file;
        if (!file.Open(ringPath.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            Fail("the ring file cannot be written");
        rings.SaveTo(file);
    }
    CRingArray loaded;
    {
        CFile file;
        if (!file.Open(ringPath.c_str(), CFile::modeRead | CFile::typeBinary))
            Fail("the ring file cannot be read");
        loaded.LoadFrom(file);
    }
    CRingArray frame, word;
    CFigureArray figs;
    for (int i = 0; i < loaded.GetRingNumbers(); ++i) {
        loaded.GetRing(figs, i);
        (i == 0 ? frame : word).AddNewRing(figs);
    }
    std::printf("[laserjob] ring file %s: %d rings (the frame and %d of the word \"LASER\")\n", ringPath.c_str(),
                loaded.GetRingNumbers(), word.GetRingNumbers());

    // The paths.
    CPathManager manager;
    tagLASERMODEINFO mode = DemoMode();
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    modes.Add(mode);
    manager.SetLaserModeInfo(modes);

    // The frame is cut in two passes: a cut path gives its rings either leads or a closing
    // compensation, so the first pass has the lead-in and the second the overcut.
    CLaserCutPath* passes[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        auto* cut = new CLaserCutPath(kFrameEle, 2 - pass);
        tagLASERCUTPARA cp;
        cut->GetParaBlock(cp);
        cp.nPriority = 2 - pass;
        cp.nLayer = 1;
        cp.nMaxPower = 80;
        cp.fSpeed = 50;
        if (pass == 0) {
            cp.nEntryStyle = LEAD_LINE;
            cp.fEntryAngle = 45;
            cp.fEntryLength = 2;
        } else {
            cp.fCloseComp = 1.5f; // overcut
        }
        cp.nModeGroup = 0;
        cp.mode = mode;
        cut->SetParaBlock(cp);
        cut->Calc(kFrameEle, frame);
        manager.AddNewPath(cut);
        passes[pass] = cut;
    }

    auto* sweep = new CLaserSweepPath(kWordEle, 2);
    sweep->SetLayerID(2);
    sweep->Speed() = 200;
    sweep->MaxPower() = 70;
    sweep->m_fLineSpace = 0.2f;
    sweep->m_nLineMode = 1;
    sweep->SetModeGroup(0);
    sweep->SetModeInfoDetail(mode);
    sweep->Calc(kWordEle, word);
    manager.AddNewPath(sweep);

    auto* image = new CLaserImagePath(kImageEle, 3);
    image->SetLayerID(3);
    image->Speed() = 150;
    image->MaxPower() = 60;
    image->m_fLineSpace = 0.2f;
    image->m_nImageMode = IMAGE_MODE_BAYER;
    image->SetModeGroup(0);
    image->SetModeInfoDetail(mode);
    HDIB picture = MakePicture();
    image->Calc(kImageEle, picture, CDRect(70, 38, 102, 58));
    GlobalFree(picture);
    if (!image->GetConvertedDIB())
        Fail("the picture was not converted");
    manager.AddNewPath(image);
    const CSize px = DIBSizes(image->GetConvertedDIB());
    std::printf("[laserjob] paths: laser cut on the frame in two passes (a lead-in of %d figures, then a 1.5 mm "
                "overcut), laser sweep on the word (%d scan points), laser image %ld x %ld pixels at 0.2 mm\n",
                passes[0]->GetEntryFigs().GetSizes(), (int)sweep->GetScanPoints().GetSize(), (long)px.cx,
                (long)px.cy);

    // The controller, named by its address and port.
    CUSBDevCnnt cnnt;
    cnnt.SetCurrentPortType(DEV_PORT_NET);
    CString name;
    name.Format("NET:%%SIM:%s:%d", address.c_str(), port);
    cnnt.SetNewDeviceName(name, 0);
    if (cnnt.OpenUSBDevice(&host, 1) != 1)
        Fail("the controller cannot be opened");
    if (!WaitFor([&] { return cnnt.m_bLinked.load() == 1; }, 15))
        Fail("no link to the controller");
    host.cnnt = &cnnt;
    tagNETDEVICEPARA dev;
    tagNETSPEEDPARA cutSpeed, sweepSpeed;
    tagNETSWEEPACCPARA sweepAcc;
    if (!GetActiveNetDeviceParas(dev, cutSpeed, sweepSpeed, sweepAcc))
        Fail("the controller reported no settings");
    std::printf("[laserjob] connected to %s:%d, machine \"%.16s\", %u x %u mm\n", address.c_str(), port,
                dev.szMachineName, (unsigned)dev.axis[0].wTravel, (unsigned)dev.axis[1].wTravel);

    // The job.
    const std::string datPath = work + "/laserjob.dat";
    long seconds = 0;
    {
        CFile file;
        if (!file.Open(datPath.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
            Fail("the job file cannot be written");
        CWordArray eleIds;
        for (int e : {kFrameEle, kWordEle, kImageEle})
            eleIds.Add((WORD)e);
        CString layers("1-3"), header("laserjob"), spare;
        CWordArray colours;
        C3DDPoint start;
        CDRect job = kJob, used;
        int maxPower = 0, maxCut = 0, maxSweep = 0;
        seconds = manager.NetOutputUSBLaser(file, eleIds, layers, colours, 300.0f, header, spare, start, job, used,
                                            1, 0, 0.0f, maxPower, maxCut, maxSweep, 0.0f);
        if (seconds <= 0 || file.GetLength() == 0)
            Fail("the job output wrote nothing");
        std::printf("[laserjob] job written: %s, %llu bytes, layers %s, working time %ld s (simulated)\n",
                    datPath.c_str(), (unsigned long long)file.GetLength(), (const char*)layers, seconds);
    }
    const ctrlcheck::Verdict verdict = ctrlcheck::CheckDataFile(datPath);
    std::printf("[laserjob] records written: %u before the end record; %s\n", verdict.records, verdict.text.c_str());
    if (!verdict.ok)
        Fail("the written job is not sound");

    // The drawing with the order numbers.
    {
        const int w = (int)(kJob.Width() * kPixelsPerMm), h = (int)(kJob.Height() * kPixelsPerMm);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        CDrawOutput out;
        out.SetDeviceRes(100, 100 * kPixelsPerMm);
        out.SetShowScale(1);
        out.SetYAxisDrct(1);
        out.SetClientOrg(CDPoint(0, 0));
        CDRect job = kJob;
        manager.ResetShowSort(job);
        // The default colours with the sweep lines in dark grey, since the sheet is white.
        tagCOLORSET set;
        tagDesignPalette palette;
        CColorManage::GetDefaultColorSet(set);
        CColorManage::GetDefaultPalette(palette);
        set.crColor[6] = RGB(64, 64, 64);
        CColorManage colours(set, palette);
        for (int i = 0; i < manager.GetAllPathNumber(); ++i)
            manager.GetPath(i)->Draw(&dc, &out, kJob, colours, RGB(255, 255, 255), manager.IsShowSort());
        SpreadSharedOrderNumbers(dc, out, manager);
        dc.SelectObject(old);
        const std::string pngPath = work + "/laserjob.png";
        if (!SaveBitmapPng((HBITMAP)bm.m_hObject, pngPath.c_str()))
            Fail("the drawing cannot be saved");
        std::printf("[laserjob] drawing with the order numbers: %s\n", pngPath.c_str());
    }
    for (int i = 0; i < manager.GetAllPathNumber(); ++i) {
        CBasePath* p = manager.GetPath(i);
        double z1 = 0, z2 = 0;
        const CDRect r = p->GetOutRange(z1, z2);
        std::printf("[laserjob]   path %d: %s, element %d, layer %d, (%.1f, %.1f) - (%.1f, %.1f) mm\n", i + 1,
                    KindName(p->GetDesignPathType()), p->GetSrcEleID(), p->GetLayerID(), r.left, r.top, r.right,
                    r.bottom);
    }

    // The transfer.
    if (cnnt.TransDataToDisk(host.GetSafeHwnd(), datPath.c_str(), "LASERJOB.DAT", 1, 0, 0, 0) != 1)
        Fail("the transfer was refused");
    long sent = 0;
    const bool ended = WaitFor(
        [&] {
            const long n = cnnt.GetNetFileTransBytes();
            sent = std::max(sent, n);
            return n == 0 || (n < 0 && cnnt.m_bError.load());
        },
        30);
    if (!ended || cnnt.m_bError.load())
        Fail("the transfer did not end well");
    std::printf("[laserjob] file sent: %s as S:LASERJOB.DAT\n", datPath.c_str());
    host.cnnt = nullptr;
    cnnt.CloseUSBDevice();
    app.m_pMainWnd = nullptr;
    return 0;
}
