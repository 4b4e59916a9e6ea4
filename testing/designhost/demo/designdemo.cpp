// The design host's scripted run, the design half's road from a drawing to a controller:
//
//   designhost demo <program folder> <address:port> <out folder>
//
// It loads the design libraries as the host design program does, opens the edit view and the path
// design view of one document in windows of a fixed size, makes the device tool bar and answers the
// design half's host messages with it, then walks a fixed script as a user would: draws a rectangle, a
// circle and a star with the tools and a short text with the text tool; saves the drawing as a .tv6 file
// and opens it again; paints the edit view into <out>/edit.png; selects the shapes with the selection
// tool and makes laser cut paths (45001), selects the text and makes a sweep path (45002); paints the
// path design view with the order numbers into <out>/paths.png; connects the tool bar to the controller
// at the address and port; runs the laser output (45034) to the connected controller with immediate
// transfer, and waits for the transfer's end. Each step prints one line.
//
// A dialog, sheet or message box the script does not expect ends the run with a failure naming it;
// nothing waits for a person. Exit codes: 0 every step happened, 2 bad arguments, 3 a step failed (the
// line "FAILED: <step>: <why>" says which).
// The connection's messages are declared here before the host's own list of them.
#include "activedevice.h"
#include "basepath.h"
#include "designhost.h"
#include "edit2ddoc.h"
#include "eleset.h"
#include "flatcanvasmodule.h"
#include "movectrlsheet.h"
#include "outdlgids.h"
#include "outsetpages.h"
#include "pathmanager.h"
#include "polygonoperators.h"
#include "rulerscrllframe.h"
#include "shapeoperators.h"
#include "sheetpathset.h"
#include "slctrectoperator.h"
#include "syspara.h"
#include "texteditoperator.h"
#include "toolroute.h"
#include "viewpathdesign.h"
#include "winport.h"
#include "winport/png.h"
#include "winport/scripted_user.h"

#include <cxxabi.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace user = winport::user;

// The host's windows: their sizes fix the pictures from run to run.
constexpr int kViewFrameWidth = 800, kViewFrameHeight = 600;
// The screen they are on: 1280 x 1024 pixels at 96 dots per inch, 32 bits a pixel.
constexpr DeviceProfile kScreen{339, 271, 1280, 1024, 96, 96, 32, DT_RASDISPLAY};
constexpr char kText[] = "LASER";
constexpr char kDrawingName[] = "demo.tv6";
// The output sheet's target "the connected controller" and scope "all elements".
constexpr int kTargetConnected = 1;
constexpr int kScopeAll = 0;
// The controller the tool bar lists: a laser on the network.
constexpr int kLaserMachine = 1;
constexpr UINT kCmdLaserCut = 45001, kCmdLaserSweep = 45002, kCmdShowOrder = 45028, kCmdLaserOutput = 45034;

class DemoFrame : public CDesignHostFrame {
public:
    // Makes the tool current, as its button on the tool bar does; the frame owns it from here on.
    template <class Tool> Tool* Use(Tool* tool) {
        StopCurrNormalOperator();
        m_pCurrOperator = tool;
        return tool;
    }
};

class DemoApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new DemoFrame; }
};

void Say(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::printf("[design] ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

[[noreturn]] void Fail(const char* step, const std::string& why) {
    Say("FAILED: %s: %s", step, why.c_str());
    std::_Exit(3); // a failed run leaves windows and threads as they are: the process ends here
}

// What the script did not expect: dialogs ended as cancelled by the scripted user.
std::vector<std::string> g_unexpected;

std::string Demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    return out;
}

void WatchUnexpectedDialogs() {
    user::OnUnexpectedModal([](CDialog& dlg) {
        CString caption;
        if (dlg.m_hWnd)
            dlg.GetWindowText(caption);
        g_unexpected.push_back("dialog " + Demangled(typeid(dlg).name()) + " \"" + (LPCSTR)caption + "\"");
        dlg.EndDialog(IDCANCEL);
    });
}

// Fails the step on any dialog or message box nobody expected since the last check; expected boxes
// (those the step reads itself) are taken out by the step before.
void CheckUnexpected(const char* step) {
    for (const user::MessageBoxRecord& box : user::MessageBoxes())
        g_unexpected.push_back("message box \"" + box.text + "\"");
    user::ClearMessageBoxes();
    if (!g_unexpected.empty())
        Fail(step, "unexpected " + g_unexpected.front());
}

void Pump() {
    winport::PumpUntilIdle();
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

// ---- the user's hand on a view

LPARAM At(CZoom2DView* view, CDPoint p) {
    const CPoint c = view->GetDrawOutput()->PPtoCP(p);
    return MAKELPARAM(c.x, c.y);
}

void Press(CZoom2DView* view, CDPoint a) {
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(view, a));
}

void Drag(CZoom2DView* view, CDPoint a, CDPoint b) {
    Press(view, a);
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(view, (a + b) * 0.5));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(view, b));
    view->SendMessage(WM_LBUTTONUP, 0, At(view, b));
    Pump();
}

// ---- the document

int ElementCount(CEdit2DDoc* doc) {
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    return (int)ids.GetSize();
}

int LastElement(CEdit2DDoc* doc) {
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    return ids.GetSize() ? (int)ids[ids.GetSize() - 1] : -1;
}

// ---- pictures

void PaintInto(CZoom2DView* view, const std::string& path, const char* step) {
    view->Invalidate();
    view->UpdateWindow();
    CRect client;
    view->GetClientRect(&client);
    CClientDC ref(view);
    CDC dc;
    dc.CreateCompatibleDC(&ref);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&ref, client.Width(), client.Height());
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    view->OnDraw(&dc);
    dc.SelectObject(old);
    if (!SaveBitmapPng((HBITMAP)bitmap.m_hObject, path.c_str()))
        Fail(step, "the picture cannot be written to " + path);
    Say("%s: %s (%d x %d pixels)", step, path.c_str(), client.Width(), client.Height());
}

// A path command of the path design view, its path set sheet confirmed with OK.
void PathCommand(CZoom2DView* view, UINT command, const char* step) {
    bool shown = false;
    user::OnNextModal<CSheetPathSet>([&](CSheetPathSet& sheet) {
        shown = true;
        user::Click(&sheet, IDOK);
    });
    view->SendMessage(WM_COMMAND, command, 0);
    Pump();
    CheckUnexpected(step);
    if (!shown)
        Fail(step, "the path set sheet was not shown");
}

// ---- windows

CZoom2DView* ViewOf(CFrameWnd* frame) {
    if (!frame)
        return nullptr;
    frame->MoveWindow(0, 0, kViewFrameWidth, kViewFrameHeight);
    Pump();
    return DYNAMIC_DOWNCAST(CZoom2DView, frame->GetActiveView());
}

bool SplitAddress(const std::string& text, std::string& address, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    address = text.substr(0, colon);
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end || value <= 0 || value > 65535)
        return false;
    port = (int)value;
    return true;
}

// The newest job file the output wrote into the temporary folder.
std::filesystem::path NewestJobFile() {
    char folder[MAX_PATH] = {};
    GetTempPath(MAX_PATH, folder);
    std::filesystem::path newest;
    std::filesystem::file_time_type when{};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(winport::NativePath(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("las", 0) != 0 || !entry.is_regular_file())
            continue;
        if (newest.empty() || entry.last_write_time() > when) {
            newest = entry.path();
            when = entry.last_write_time();
        }
    }
    return newest;
}

int Run(const std::string& program, const std::string& address, int port, const std::string& out) {
    SetDeviceProfile(DeviceKind::Screen, kScreen);
    winport::SetProgramFolder(program.c_str());
    flatcanvas::SetResourceLibrary(nullptr);
    flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
    if (!flatcanvas::GetResourceLibrary())
        Fail("start", "no resource library in " + program);
    HMODULE routeRes = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
    if (!routeRes)
        Fail("start", "no path library resources in " + program + "/chs");
    WatchUnexpectedDialogs();

    DemoApp app;
    if (!app.CreateHost())
        Fail("start", "the main frame cannot be made");
    auto* frame = static_cast<DemoFrame*>(app.GetHostFrame());
    // The device tool bar from the path library's resources, as the host makes it.
    InitToolrouteDLL();
    HINSTANCE oldRes = AfxGetResourceHandle();
    AfxSetResourceHandle(routeRes);
    const BOOL barMade = frame->CreateDeviceBar();
    AfxSetResourceHandle(oldRes);
    if (!barMade)
        Fail("start", "the device tool bar cannot be made");
    CMultiDocTemplate* designs = app.GetDesignTemplate();
    // The path design view of the same document, as the host opens it beside the edit view.
    CMultiDocTemplate paths(IDR_DESIGNTYPE, RUNTIME_CLASS(CEdit2DDoc), RUNTIME_CLASS(CRulerScrllFrame),
                            RUNTIME_CLASS(CViewPathDesign));
    auto* first = DYNAMIC_DOWNCAST(CEdit2DDoc, designs->OpenDocumentFile(nullptr));
    CFrameWnd* firstFrame = first ? DYNAMIC_DOWNCAST(CFrameWnd, frame->MDIGetActive()) : nullptr;
    CZoom2DView* view = ViewOf(firstFrame);
    if (!view)
        Fail("start", "no edit view");
    CheckUnexpected("start");
    CRect client;
    view->GetClientRect(&client);
    Say("host: design libraries loaded, edit view %d x %d pixels", client.Width(), client.Height());

    // The drawing, around the middle of the visible page.
    const CDRect shown = view->GetClientPageRect();
    const double w = std::fabs(shown.Width()), h = std::fabs(shown.Height());
    const double unit = std::floor(std::min(w, h) / 10);
    const CDPoint mid(std::floor((shown.left + shown.right) / 2), std::floor((shown.top + shown.bottom) / 2));
    const CDPoint rectAt = mid + CDPoint(-3.5 * unit, -2.5 * unit);
    const CDPoint circleAt = mid + CDPoint(-0.5 * unit, -2.5 * unit);
    const CDPoint starAt = mid + CDPoint(3.5 * unit, -1.5 * unit);
    const CDPoint textAt = mid + CDPoint(-3 * unit, 2 * unit);

    frame->Use(new CRectOperator(view, 41101));
    Drag(view, rectAt, rectAt + CDPoint(2 * unit, 2 * unit));
    CheckUnexpected("rectangle");
    if (ElementCount(first) != 1)
        Fail("rectangle", "the rectangle tool added no element");
    frame->Use(new CEllipseRectOperator(view, 41103));
    Drag(view, circleAt, circleAt + CDPoint(2 * unit, 2 * unit));
    CheckUnexpected("circle");
    if (ElementCount(first) != 2)
        Fail("circle", "the ellipse tool added no element");
    auto* star = frame->Use(new CStarOperator(view, 41201));
    Drag(view, starAt, starAt + CDPoint(unit, 0));
    // A right click takes half the outer radius as the inner one.
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(view, starAt));
    view->SendMessage(WM_RBUTTONUP, 0, At(view, starAt));
    Pump();
    (void)star;
    CheckUnexpected("star");
    if (ElementCount(first) != 3)
        Fail("star", "the star tool added no element");
    Say("drawn: a rectangle, a circle and a five-pointed star");

    frame->Use(new CTextEditOperator(view, 1));
    Drag(view, textAt, textAt);
    for (const char* c = kText; *c; ++c)
        view->SendMessage(WM_CHAR, (WPARAM)(unsigned char)*c, 1);
    frame->Use(new CSlctRectOperator(view, 0)); // leaves text mode
    Pump();
    CheckUnexpected("text");
    const int textId = LastElement(first);
    if (ElementCount(first) != 4 || first->m_EleSet.GetEleSetIndex(textId) != MorGetTextSetIndex(&first->m_EleSet))
        Fail("text", "typing \"" + std::string(kText) + "\" with the text tool made no text element");
    Say("typed: \"%s\" with the text tool", kText);

    // Saved and opened again as a new document.
    const std::string drawing = out + "/" + kDrawingName;
    const CString drawingPath = winport::WindowsPath(drawing);
    if (!first->OnSaveDocument(drawingPath))
        Fail("save", "the drawing cannot be saved as " + drawing);
    CheckUnexpected("save");
    auto* doc = DYNAMIC_DOWNCAST(CEdit2DDoc, designs->OpenDocumentFile(drawingPath));
    if (!doc || doc == first)
        Fail("open", "the saved drawing cannot be opened");
    firstFrame->SendMessage(WM_CLOSE);
    Pump();
    view = ViewOf(DYNAMIC_DOWNCAST(CFrameWnd, frame->MDIGetActive()));
    if (!view)
        Fail("open", "no edit view of the opened drawing");
    CheckUnexpected("open");
    Say("saved %s (%llu bytes) and opened it again: %d elements, page %.0f x %.0f mm", drawing.c_str(),
        (unsigned long long)std::filesystem::file_size(drawing), ElementCount(doc), doc->PageRect().Width(),
        doc->PageRect().Height());
    if (ElementCount(doc) != 4)
        Fail("open", "the opened drawing does not hold the four elements");
    PaintInto(view, out + "/edit.png", "edit view painted");

    // The path design view beside it.
    CFrameWnd* pathFrame = paths.CreateNewFrame(doc, nullptr);
    if (!pathFrame)
        Fail("path design view", "its window cannot be made");
    pathFrame->InitialUpdateFrame(doc, TRUE);
    auto* pathView = DYNAMIC_DOWNCAST(CViewPathDesign, ViewOf(pathFrame));
    if (!pathView)
        Fail("path design view", "no path design view");
    CheckUnexpected("path design view");
    CPathManager* manager = doc->m_EleSet.GetPathManager();
    CEleSet& set = doc->m_EleSet;

    // The shapes by the selection tool's rubber band, then the laser cut paths.
    frame->Use(new CSlctRectOperator(pathView, 0));
    Drag(pathView, rectAt - CDPoint(unit / 2, unit / 2), starAt + CDPoint(1.5 * unit, 2 * unit));
    CheckUnexpected("select the shapes");
    if (set.GetSelEleNumbers() != 3)
        Fail("select the shapes", "the selection tool selected " + std::to_string(set.GetSelEleNumbers()) +
                                      " elements, not the three shapes");
    PathCommand(pathView, kCmdLaserCut, "laser cut paths (45001)");
    const int cutPaths = manager->GetAllPathNumber();
    if (cutPaths < 3)
        Fail("laser cut paths (45001)", std::to_string(cutPaths) + " paths for the three shapes");
    Say("laser cut paths (45001): the path set sheet confirmed, %d paths", cutPaths);

    // The rectangle picked and dragged by its top edge with the selection tool: its cut path goes with it.
    {
        const char* step = "move the rectangle";
        CWordArray ids;
        set.GetAllEleID(ids, pathView->GetCurrPage());
        const int rectId = ids.GetSize() > 0 ? (int)ids[0] : -1;
        CWordArray own;
        manager->GetPathIDArray(own, rectId);
        CBasePath* cut = own.GetSize() > 0 ? manager->GetPath(own[0]) : nullptr;
        if (!cut)
            Fail(step, "the rectangle has no cut path");
        double zMin = 0, zMax = 0;
        const CDRect shapeBefore = set.GetEleRect(rectId), pathBefore = cut->GetOutRange(zMin, zMax);
        const CDPoint grip = rectAt + CDPoint(unit, 0);
        Press(pathView, grip);
        pathView->SendMessage(WM_LBUTTONUP, 0, At(pathView, grip));
        Pump();
        Drag(pathView, grip, grip + CDPoint(unit / 2, unit));
        CheckUnexpected(step);
        const CDRect shapeAfter = set.GetEleRect(rectId), pathAfter = cut->GetOutRange(zMin, zMax);
        const double dx = shapeAfter.left - shapeBefore.left, dy = shapeAfter.top - shapeBefore.top;
        if (std::fabs(dx) < 0.001 && std::fabs(dy) < 0.001)
            Fail(step, "the selection tool did not move the rectangle");
        if (std::fabs(pathAfter.left - pathBefore.left - dx) > 0.001 ||
            std::fabs(pathAfter.top - pathBefore.top - dy) > 0.001)
            Fail(step, "its cut path stayed where the rectangle was");
        set.ClearSelElements();
        Say("moved: the rectangle by (%.1f, %.1f) mm with the selection tool, its cut path followed it", dx, dy);
    }

    // The text and its sweep path.
    Drag(pathView, textAt - CDPoint(unit, 2 * unit), textAt + CDPoint(7 * unit, 2 * unit));
    CheckUnexpected("select the text");
    if (set.GetSelEleNumbers() != 1 || set.GetEleSetIndex(set.GetSelEleID(0)) != MorGetTextSetIndex(&set))
        Fail("select the text", "the selection tool did not select the text alone");
    PathCommand(pathView, kCmdLaserSweep, "laser sweep path (45002)");
    if (manager->GetAllPathNumber() <= cutPaths)
        Fail("laser sweep path (45002)", "no sweep path was made for the text");
    Say("laser sweep path (45002): the path set sheet confirmed, %d paths in all", manager->GetAllPathNumber());
    set.ClearSelElements();

    if (!manager->IsShowSort())
        pathView->SendMessage(WM_COMMAND, kCmdShowOrder, 0);
    CheckUnexpected("order numbers");
    if (!manager->IsShowSort())
        Fail("order numbers", "the order numbers are not shown");
    PaintInto(pathView, out + "/paths.png", "path design view painted with the order numbers");

    // The controller, named on the tool bar by its address and port.
    CTBarUSBDevSlct* bar = frame->m_pDevBar;
    CUSBDevCnnt& cnnt = bar->m_USBCnnt;
    {
        delete[] bar->m_pDevList;
        bar->m_pDevList = new tagUSBDEVREPORTPARA[1]();
        bar->m_nDevAlloc = bar->m_nDevCount = 1;
        bar->m_nSlctDev = -1;
        tagUSBDEVREPORTPARA& entry = bar->m_pDevList[0];
        std::snprintf(entry.szDevPath, sizeof entry.szDevPath, "NET:%%SIM:%s:%d", address.c_str(), port);
        std::memcpy(entry.szName, "SIM", 3);
        entry.nMachineType = kLaserMachine;
        entry.nPort = DEV_PORT_NET;
        cnnt.SetCurrentPortType(DEV_PORT_NET);
        bar->SendMessage(WM_COMMAND, ID_USBDEV_FIRST, 0);
    }
    if (!WaitFor([&] { return cnnt.m_bLinked.load() == 1; }, 15))
        Fail("connect", "no link to the controller at " + address + ":" + std::to_string(port));
    tagNETDEVICEPARA dev;
    tagNETSPEEDPARA cutSpeed, sweepSpeed;
    tagNETSWEEPACCPARA sweepAcc;
    if (!GetActiveNetDeviceParas(dev, cutSpeed, sweepSpeed, sweepAcc))
        Fail("connect", "the controller reported no settings");
    Pump();
    // As a user sees the controller's jobs on the device panel before sending another one: a job to run at
    // once is checked against that list, and asks first while none has come.
    const auto listShown = [&] {
        Pump();
        CMoveCtrlPropSheetFrame* panel = bar->m_pMoveCtrlFrame;
        return panel && panel->m_pModelessPropSheet &&
               panel->m_pModelessPropSheet->m_pageFileman.NetListShown();
    };
    if (!WaitFor(listShown, 15))
        Fail("connect", "the device panel never showed the controller's list of jobs");
    CheckUnexpected("connect");
    Say("connected: the tool bar's controller at %s:%d, machine \"%.16s\"", address.c_str(), port,
        dev.szMachineName);

    // The laser output to the connected controller, all elements, transferred at once.
    // The failure check of the demonstration: a user who cancels the sheet sends nothing.
    const char* fault = std::getenv("DESIGNHOST_DEMO_FAULT");
    const bool cancel = fault && std::strcmp(fault, "cancel-output") == 0;
    bool outputShown = false;
    user::OnNextModal<CPropertySheet>([&](CPropertySheet& sheet) {
        outputShown = true;
        if (cancel) {
            user::Click(&sheet, IDCANCEL);
            return;
        }
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            CPropertyPage* page = sheet.GetPage(i);
            if (auto* device = dynamic_cast<CPageOutDevice*>(page)) {
                device->m_nDeviceKind = kTargetConnected;
                device->m_bSendOption = 1;
            } else if (auto* scope = dynamic_cast<CPageOutScope*>(page)) {
                scope->m_nScope = kScopeAll;
            }
            // A page on the screen shows the choices, and OK reads them back from there.
            if (page->GetSafeHwnd())
                page->UpdateData(FALSE);
        }
        user::Click(&sheet, IDOK);
    });
    pathView->SendMessage(WM_COMMAND, kCmdLaserOutput, 0);
    if (!outputShown)
        Fail("laser output (45034)", "the output sheet was not shown");
    std::vector<user::MessageBoxRecord> boxes = user::MessageBoxes();
    user::ClearMessageBoxes();
    if (!g_unexpected.empty())
        Fail("laser output (45034)", "unexpected " + g_unexpected.front());
    if (boxes.empty())
        Fail("laser output (45034)", "no working time was shown: no job was written");
    Say("laser output (45034): \"%s\"", boxes.front().text.c_str());
    // The time message is the one box a sound output shows; any further one reports a failed hand-over.
    if (boxes.size() > 1)
        Fail("hand-over", "TransDataSrcToDst answered 0: \"" + boxes[1].text + "\"");
    const std::filesystem::path job = NewestJobFile();
    if (job.empty())
        Fail("hand-over", "no data file in the temporary folder");
    const auto bytes = (unsigned long long)std::filesystem::file_size(job);
    long seen = cnnt.GetNetFileTransBytes();
    if (seen < 0 && !cnnt.m_bError.load())
        WaitFor([&] { return (seen = cnnt.GetNetFileTransBytes()) >= 0 || cnnt.m_bError.load(); }, 2);
    if (seen < 0)
        Fail("hand-over", "the tool bar took the job but no transfer started");
    Say("hand-over: data file of %llu bytes taken by the tool bar (TransDataSrcToDst answered 1)", bytes);

    // The transfer's end.
    if (seen > 0 && !WaitFor([&] {
            const long n = cnnt.GetNetFileTransBytes();
            if (n > 0)
                seen = n;
            return n == 0 || cnnt.m_bError.load();
        }, 30))
        Fail("transfer", "the transfer did not end within 30 s");
    if (cnnt.m_bError.load())
        Fail("transfer", "the connection reported an error");
    Pump();
    CheckUnexpected("transfer");
    Say("transfer ended: %llu bytes sent to the controller", bytes);

    // Orderly end: the tool bar closes the connection when the frame goes.
    user::OnUnexpectedModal(nullptr);
    pathFrame->DestroyWindow();
    app.ExitInstance();
    flatcanvas::SetResourceLibrary(nullptr);
    FreeLibrary(routeRes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string address;
    int port = 0;
    if (argc != 5 || std::strcmp(argv[1], "demo") != 0 || !SplitAddress(argv[3], address, port)) {
        std::fprintf(stderr, "usage: designhost demo <program folder> <address:port> <out folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[4], ec);
    const std::string out = std::filesystem::absolute(argv[4]).string();
    return Run(std::filesystem::absolute(argv[2]).string(), address, port, out);
}
