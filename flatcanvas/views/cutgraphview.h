// CCutGraphView: the view in which the design document is prepared for a cutting plotter. It shows the
// elements to be cut inside the page, works out the output rectangle and, when that is larger than the
// plotter's sheet, divides it into pages (sheet-sized tiles, or the cells between hint lines the user drags
// out of the rulers; cutpages.h). Beside it stand the plotter's device tool bar (tool window 0) and the
// modeless output settings panel (tool window 1).
//
// The output parameter block is block 20 of the system parameter file: read at construction (zeros when it
// cannot be read), written back at destruction. Every line of the view is drawn with XOR in a colour
// XOR CUTVIEW_BACKGROUND, so that it shows in the chosen colour on the view's background and vanishes when
// drawn again.
#pragma once

#include "cutdrawoutput.h"
#include "devicebars.h"
#include "dlgcolorlist.h"
#include "cutpages.h"
#include "flatcanvas_api.h"
#include "hintlineset.h"
#include "machine2dpara.h"
#include "outputpanels.h"
#include "sdizoomview.h"

class CEdit2DDoc;

#ifndef WM_GETCURRCOLOR
#define WM_GETCURRCOLOR 1098 // to the main window: answers the current colour index
#endif
#ifndef WM_CUTJOBREADY
#define WM_CUTJOBREADY 0x43D // to a running output program: wParam the number of cut files
#endif
// The USB-connected cutter's device type (the device head's first byte).
inline constexpr BYTE CUTVIEW_DEVICE_USB = 6;
// The machine kind of a cutting plotter in the device list: its block 1 is the cutter record.
inline constexpr int CUTVIEW_KIND_PLOTTER = 1;
#ifndef WM_SHOWDEVICEBAR
#define WM_SHOWDEVICEBAR 1139 // to the main window: wParam the kind of output view, lParam its device bar
#endif

// Messages: WM_COLORCHANGE (the colour list's pick), WM_CUTDATAPARACHANGE (lParam a CDRect* that receives
// the output rectangle) and, to the output panel, WM_PAGENUMBER (the pages the hint lines make).

// The system parameter block of the output parameters.
inline constexpr int CUTVIEW_PARA_BLOCK = 20;
inline constexpr COLORREF CUTVIEW_BACKGROUND = RGB(224, 224, 224);
// Colour-set entries of the split lines and of the page frame.
inline constexpr int CUTVIEW_SPLIT_COLOR = 10;
inline constexpr int CUTVIEW_PAGE_COLOR = 11;
// Results of GetCursorPosition on a hint line.
inline constexpr int CUTVIEW_HIT_HORZ = 80;
inline constexpr int CUTVIEW_HIT_VERT = 81;
// Ruler kinds in the hint-line messages.
inline constexpr int CUTVIEW_RULER_HORZ = 1;
inline constexpr int CUTVIEW_RULER_VERT = 2;
// Machine type of the device tool bar.
inline constexpr int CUTVIEW_MACHINE_CUTTER = 5;
inline constexpr int CUTVIEW_MACHINE_PLATFORM = 4;

class FLATCANVAS_API CCutGraphView : public CSDIZoomView {
    DECLARE_DYNCREATE(CCutGraphView)
public:
    CCutGraphView();
    ~CCutGraphView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void DrawFramePage(CDC* pDC) override;
    void DrawAll(CDC* pDC) override;
    void CreateAndShowToolBar() override;
    int GetCursorPosition(CDPoint point, CDRect& rect, int& index) override;
    void ChangeHintLinePos(int direction, int index, double position) override;

    CDRect GetRealOutputRect();
    CEdit2DDoc* GetDocument() const;
    tagNEW2DCUTOUTPARA& GetOutPara() { return m_OutPara; }
    CHintLineSet& GetHintLines() { return m_HintLines; }
    CutSheetSteps GetSteps() const { return GetCutSheetSteps(m_OutPara); }

    BOOL IsNeedMorePage();
    int GetAllPageSize(CArray<CDRect, CDRect>& pages, CWordArray& oversize);
    // The page number under a page point (0: none), as the mouse shows it.
    int GetPageAt(CDPoint point);

protected:
    CDRect GetPageOutRect() override;
    int GetUserCorType() override { return 1; }
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // The window class name PreCreateWindow registers.
    virtual LPCTSTR ViewClassName() const { return "CutGraphView"; }
    // The wParam of WM_SHOWDEVICEBAR.
    virtual int DeviceBarKind() const { return 3; }
    // Builds and shows one modeless panel from its template, owned by the view, at pos (screen).
    void ShowPanel(CDialog* pDlg, UINT nIDTemplate, CPoint pos);
    // Creates the device bar of the machine type in the main frame, docked at the top, and appends it.
    CControlBar* CreateDeviceBar(int machineType);

    void ResetAllPageNumber();
    void DrawManuSplitLine(CDC* pDC, CDRect clip);
    void DrawAutoSplitLine(CDC* pDC, CDRect clip);
    void DrawOutBorder(CDC* pDC, CDRect clip);
    // The page-out rectangle in a dotted pen of colour-set entry 11.
    void DrawPageOutFrame(CDC* pDC, const CDRect& visible);
    // One hint line across the output rectangle (dotted, entry 10, XOR).
    void DrawHintLine(CDC* pDC, int direction, double position);
    // The elements to output: DrawColorEle when the colour choice is 0 or more, else each one plainly.
    void DrawOutputEles(CDC* pDC, bool colourPen);
    COLORREF XorColor(int entry);
    void RefreshColorChoice();
    // Replaces the lines of one direction with the editor's list (page millimetres).
    void ApplyHintLines(int direction, const CArray<double, double>& positions, const CWordArray& flags);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnWMColorChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMCutDataParaChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHintLineDraw(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHintLineDown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMHintLinePosEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // cutter and platform job files (cutjobfiles.cpp)
public:
    // WM_PREPARECUTDATA (lParam the panel's CProgressCtrl*): takes the machine chosen in the device tool
    // bar, then writes one cut file per page to output that holds something to cut, the job list
    // "CutterJob.txt" and tells or starts the output program. 1 when the job was handed over. 0, with
    // nothing handed over, when a sheet length lies outside CUTSHEET_MIN_MM to CUTSHEET_MAX_MM or the
    // tiles would be more than CUTPAGE_MAX_PAGES, when a page is larger than the media (message 49012),
    // when the machine's resolution is not above 0, when a cut file cannot be made (the files of the job
    // are removed) or the chosen pages hold nothing: in each case a message says so and nothing is
    // written. 0 also when the program neither runs nor could be started (a message names it; the files
    // stay).
    afx_msg LRESULT OnWMPrepareCutData(WPARAM wParam, LPARAM lParam);
    // Writes the cut file of one page into the temporary folder; its path goes to fileName. 1 when it was
    // written, -1 when the page holds nothing to cut (no file is kept), 0 when the file could not be made.
    int PrepareCutData(CString& fileName, CDRect& page, CProgressCtrl* progress);
    // The cutter record of the USB cutter (device type 6).
    void FillCutterParabyKey();
    // Takes the machine chosen in the device tool bar (tool window 0), when there is one: its port item
    // becomes the device type; a plotter's record becomes the cutter record, and for any other kind the
    // cutter record is cleared (the USB cutter's is filled in when the job is made).
    void TakeDeviceBarMachine();
    BYTE GetDeviceType() const { return m_nDeviceType; }
    void SetDeviceType(BYTE type) { m_nDeviceType = type; }
    tagMACHINE2DPARA& GetCutterPara() { return m_CutterPara; }

protected:
    // The elements a job takes: the selected ones with the selection-only flag, else the current page's.
    void GetOutputEleIDs(CDWordArray& ids);
    // The writer set up from the block and the cutter record, drawing from origin.
    void SetUpWriter(CCutDrawOutput& writer, CDPoint origin, int sortStartPoints);
    // Creates a temporary "MOR" file and writes the device head and the cutter record; empty on failure.
    CString BeginCutFile(CFile& file);
    // True when both resolution counts of the cutter record are above 0; otherwise a message names the
    // machine and its resolution.
    bool CheckCutterResolution();
    // Writes the job list and tells or starts the output program of that title (see OnWMPrepareCutData).
    int HandOverCutJob(const CStringArray& files, LPCTSTR title, LPCTSTR jobList);

    // ---- members, in this order
    tagNEW2DCUTOUTPARA m_OutPara{};
    tagMACHINE2DPARA m_CutterPara{};
    BYTE m_nDeviceType = 0;
    CHintLineSet m_HintLines;
    // The device tool bar's buffers, large enough for the blocks of every kind it lists; the bar puts the
    // chosen port's item into the first byte of block 2.
    alignas(8) BYTE m_BarBlock1[DEVICE_BLOCK1_MAX]{};
    alignas(8) BYTE m_BarBlock2[DEVICE_BLOCK2_MAX]{};
};
static_assert(sizeof(tagNEW2DCUTOUTPARA) == 240 && sizeof(tagMACHINE2DPARA) == 224);
