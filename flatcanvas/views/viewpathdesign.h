// CViewPathDesign: the edit view in which the drawing is turned into tool paths and sent to the machines.
//
// - Path-design mode: deviceKind 0 is the plain edit view; 1, 2 and 3 are the three device kinds, each
//   with its own context sub-menu (kind - 1 of menu 20008). The kind last used is kept in the
//   application profile ("CONFIG", "DEVICE") from one run of the program to the next.
// - The path sheet: a modeless two-page sheet (path templates, path list) beside the view's frame, bound
//   to the document's path manager; the list page is told by the manager of every added and deleted path.
// - Single-path editing: while the frame's normal tool is the path edit tool ("PATHEDIT") the ring
//   commands act on the path, ring and point it picked, through the path manager.
// - Every path, output and device command of the design half is bound here; the work of each lies in
//   the view's source file of its subject.
#pragma once

#include "decimalword.h"
#include "edit2dview.h"
#include "flatcanvas_api.h"

#include <cstdint>

class CBasePath;
class CPathManager;
class CTBarUSBDevSlct;
struct tagDEVICEPARA;
struct tagSPEEDPARA;
struct tagNETDEVICEPARA;
struct tagNETSPEEDPARA;
struct tagNETSWEEPACCPARA;
class CSheetColorFillBase;
struct tagDESIGNTEMPLATES;
struct tagGRIDFILLPARA;
class CSheetRoutemath;
class CToolPathEditOperator;

// Messages to the view (the path sheet's pages and the path tools send them).
inline constexpr UINT WM_APPLYTEMPLATES = WM_USER + 137;  // wParam what to apply
inline constexpr UINT WM_VIEWPATHDELETE = WM_USER + 143;  // wParam element id, lParam CBasePath* or 0
inline constexpr UINT WM_VIEWPATHEDIT = WM_USER + 144;    // lParam CBasePath*
inline constexpr UINT WM_ENTERPATHDESIGN = WM_USER + 153; // wParam 1 mode on, 0 off
inline constexpr UINT WM_SYMBOLCANBEDOWN = WM_USER + 155;
#ifndef WM_LASERMODECHANGE
#define WM_LASERMODECHANGE (WM_USER + 156)
#endif
#ifndef WM_PATHCHANGESEQ
#define WM_PATHCHANGESEQ (WM_USER + 158) // wParam, lParam the two order numbers to exchange
#endif

// Messages of the view to the main window.
inline constexpr UINT WM_PATHSHEETCREATED = WM_USER + 119; // after the path sheet is made
inline constexpr UINT WM_PATHDESIGNMODE = WM_USER + 136;   // wParam 1 mode on, 0 off
inline constexpr UINT WM_SHOWSORTCHANGED = WM_USER + 157;  // wParam the order display state
inline constexpr UINT WM_STARTPATHEDIT = WM_USER + 159;    // start the path edit tool

// Entries of the bend angle table of the fold output (whole degrees of the bending head).
inline constexpr int FOLD_ANGLE_ENTRIES = 135;

// The device kinds and their commands.
inline constexpr int PATHDEVICE_FIRST = 1;
inline constexpr int PATHDEVICE_LAST = 3;
inline constexpr UINT ID_PATHDEVICE_1 = 45052;
inline constexpr UINT ID_PATHDEVICE_2 = 45053;
inline constexpr UINT ID_PATHDEVICE_OTHER = 45054;
inline constexpr UINT ID_PATHDEVICE_3 = 45069;

// The path sheet: its caption string, its pages' tab display area in pixels and its place beside the
// view's frame (right edge this far left of the frame's, top this far below the frame's).
inline constexpr UINT IDS_PATHSHEET_CAPTION = 49019;
inline constexpr UINT IDR_PATHDESIGN_MENU = 20008;
inline constexpr int PATHSHEET_AREA_WIDTH = 180;
inline constexpr int PATHSHEET_AREA_HEIGHT = 240;
inline constexpr int PATHSHEET_EXTRA_HEIGHT = 10;
inline constexpr int PATHSHEET_RIGHT_GAP = 24;
inline constexpr int PATHSHEET_TOP_GAP = 48;

// The profile value of the device kind.
inline constexpr const char* PATHDEVICE_SECTION = "CONFIG";
inline constexpr const char* PATHDEVICE_KEY = "DEVICE";

class FLATCANVAS_API CViewPathDesign : public CEdit2DView {
    DECLARE_DYNCREATE(CViewPathDesign)
public:
    CViewPathDesign();
    ~CViewPathDesign() override;

    // The document's path manager; null without a document.
    CPathManager* GetPathManager() const;
    int GetDeviceKind() const { return deviceKind; }
    int GetLastDeviceKind() const { return lastDeviceKind; }
    CSheetRoutemath* GetPathSheet() const { return pathSheet; }

    void OnInitialUpdate() override;
    // Makes the path sheet beside the view's frame, hidden, both pages bound to the path manager.
    void CreatePathProperty();

    // ---- overrides of the edit view
    int GetSubMenuIndex(int command) override;
    int GetNearPathID(CDPoint& point, CRingArray& rings, int& ring, CDPoint& near) override;
    int GetRectSlctPoints(int path, CDRect& rect, CArray<CDPoint, CDPoint>& points) override;

    // ---- path-design mode (the host binds OnRoutemath through its own menus)
    void OnRoutemath();
    void OnUpdateRoutemath(CCmdUI* pCmdUI);
    BOOL OnChangeDevice(UINT nID);
    void OnUpdateChangeDevice(CCmdUI* pCmdUI);

    // ---- path sheet, order numbers and the path list
    void OnCmdShowPropertyPage();
    void OnUpdateShowPropertyPage(CCmdUI* pCmdUI);
    void OnCmdShowSortNumber();
    void OnUpdateShowSortNumber(CCmdUI* pCmdUI);
    void OnLaserPathEdit();
    void OnLaserPathDelete();

    // ---- single-path editing through the path edit tool
    void OnPathSetStart();
    void OnPathReverse();
    void OnPathMovePrev();
    void OnPathMovenext();
    void OnPathEditFinish();

    // ---- laser path commands
    void OnLaserPathCut();
    void OnLaserPathSweep();
    void OnLaserImageSweep();
    void OnLaserPathPointDrill();
    void OnLaserPathLineDrill();
    void OnLaserPathRegionDrill();
    void OnLaserRotateCut();
    void OnPathDesign();
    void OnPathEdgeExtend();

    // ---- laser job output and laser device configuration
    void OnLaserCfgDevice();
    void OnPathOutToMachine();
    void OnPathOutTo2In1Machine();

    // ---- template paths, part fill, grid fill and laser cut flags
    void OnLaserColorPartFill();
    void OnNewLaserColorPartFill();
    void OnLaserSetFlag();

    // ---- laser modes, layer settings and light-guide-plate pattern
    void OnLaserRoutemathPara();
    void OnLaserLayerAttrSet();
    void OnLaserLGPDesign();
    void OnLaserModeImport();
    void OnLaserModeExport();

    // ---- laser path and laser table support: the mode table, which every laser path command reads
    // afresh from the laser mode file, and the laser sheets' captions from the resource library
    void ReloadLaserModes();
    static CString LaserCaption(UINT id);
    // The line naming a path just made or edited that lays nothing (PathMissingOutput), empty when it lays
    // something; and the one message at the end of a command that tells the user of those lines, so that
    // a path that lays nothing is known at OK, not only when its job is refused.
    static CString LaidNothingLine(CBasePath* path);
    static void TellLaidNothing(const CString& lines);

    // ---- machine-tool paths, machine output and machine device configuration
    void OnMachinePathCut();
    void OnMachinePathSweep();
    void OnMachinePath3DCut();
    void OnMachineDrillPoint();
    void OnMachineDrillLine();
    void OnMachineDrillRegion();
    void OnMachineCfgDevice();
    void OnMachineOutput();

    // ---- letter cut positions, scissor paths, slot and fold output
    void OnScissorTop();
    void OnScissorBottom();
    void OnCutWordSetPoint();
    void OnCutWordPathEdit();
    void OnCutWordPathAdd();
    void OnCutWordPathDelete();
    void OnCutWordSetStart();
    void OnCutWordReverse();
    void OnCutWordInnerChange();
    void OnSlotCfg();
    void OnSlotOut();
    void OnFoldOut();
    void OnFoldReboundTest();

    // letter output: cut outlines as DXF, fold and slot job files, slotting settings
    void OnCutWordSendDXF();
    void OnSlotNetCfg();
    void OnSlotUSBCfg();
    // The bend angle table: entry i is the direction (radians, 0 to pi) of the bending head at i degrees.
    static void FillFoldCosTable(double table[FOLD_ANGLE_ENTRIES]);
    // Write the job file into a new temporary file whose name is put into path (MAX_PATH bytes); 1 when
    // the file was written, 0 when nothing was (message shown, temporary file removed, path emptied).
    [[nodiscard]] int WriteFoldData(char* path, CWordArray& order, CArray<double, double>& lengths,
                      CArray<double, double>& seconds, CArray<double, double>& thirds, CWordArray& kinds,
                      CDWordArray& starts, CWordArray& counts, double speed, double factor, double tolerance,
                      CString& foldSet);
    [[nodiscard]] int WriteSlotData(char* path, CWordArray& order, CArray<double, double>& lengths, CWordArray& kinds,
                      CDWordArray& starts, CWordArray& counts, double speed1, double speed2, double third,
                      double allowance);
    // The controller the jobs are written for (the active one of the device tool bar).
    virtual int GetOutDeviceType();
    virtual int ReadOutNetDevice(tagNETDEVICEPARA& device, tagNETSPEEDPARA& first, tagNETSPEEDPARA& second,
                                 tagNETSWEEPACCPARA& block);
    virtual int ReadOutUSBDevice(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);
    [[nodiscard]] virtual int WriteOutNetDevice(tagNETDEVICEPARA& device, tagNETSPEEDPARA& first, tagNETSPEEDPARA& second,
                                  tagNETSWEEPACCPARA& block);
    [[nodiscard]] virtual int WriteOutUSBDevice(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);
    // The main window's device tool bar, or null.
    CTBarUSBDevSlct* GetDeviceToolBar();
    // Hands a written job file to the tool bar as "<file name up to its last dot>.dat"; a job the bar did
    // not take is reported and its file removed. 1 when handed over.
    virtual int HandOverJob(char* path, const CString& fileName, int flag);

protected:
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnNoCommand();
    afx_msg LRESULT OnWMPathDelete(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMPathChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMEnterRoutemath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMPathChangeSeq(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSymbolCanBeDown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMRoutemath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMPartFill(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMChangeLaserCutFlag(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMLaserModeChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMGridFill(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The frame's normal tool when it is a path edit tool, else null.
    CToolPathEditOperator* GetPathEditTool();
    // The picked path, ring and point of the path edit tool; null when the tool is not current or has
    // no pick.
    CToolPathEditOperator* GetPathEditPick(int& path, int& ring, CDPoint& point);
    void MovePickedRing(int (CPathManager::*move)(int, int));
    // Sends to the main window when there is one.
    void SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

    // ---- members, in this order
    int32_t deviceKind = 0;     // 0 mode off, else PATHDEVICE_FIRST..PATHDEVICE_LAST
    int32_t lastDeviceKind = 1; // the kind the mode comes back with
    CMenu pathMenu;             // IDR_PATHDESIGN_MENU
    CSheetRoutemath* pathSheet = nullptr;
    CString laidNothing; // LaidNothingLine of every path a template command made, told at its end

    // job output: laser and machine jobs, their delivery to the controller, the device sheets
public:
    // Outputs the laser job (colours: the part fill's colour list; not empty also outputs the selected
    // elements and leaves the scope page out).
    void PathOutToMachine(CWordArray& colours);
    void PathOutTo2In1Machine(CWordArray& colours);
    // Writes the job into a new temporary file (its name into tempName) and patches its header; the
    // estimated work time in seconds. On failure (no temporary file, or a job without its header) a
    // message is shown, nothing is left behind, tempName is empty and 0 is returned.
    unsigned long OutputDatLaser(int targetKind, char* tempName, CWordArray& layers, CWordArray& eleIds,
                                 CWordArray& colours, CDRect& work, double speed, CString& fileName,
                                 CString& targetName, CDRect& pageRect, int copies, tagHELD xDistance,
                                 tagHELD yDistance, int referenceCode, int thirdFlag, int secondValue,
                                 float autofocus, int& maxPower, int& maxSpeed1, int& maxSpeed2,
                                 int immediate, int layerMask, float offset);
    void LaserNetCfgDevice();
    void LaserUSBCfgDevice();
    // The controller's data file name for a document path: at most 8 plain characters and ".dat".
    static CString MakeDataFileName(const CString& docPath);

protected:
    // The element ids a scope choice outputs (0 and allPageScope: the current page, 1: the selection).
    void CollectOutputIds(int scope, int allPageScope, CWordArray& ids);
    // Hands the file to the device tool bar; 1 when the tool bar took it. Otherwise shows the message
    // and the file stays the caller's.
    int HandOverToDeviceBar(const CString& tempFile, const CString& destName, int immediate);
    // Copies the file onto the controller's removable drive under destName and verifies the copy;
    // backupFolder (may be empty) receives a copy before the file is deleted. Deletes the file.
    void DeliverToDrive(const CString& tempFile, const CString& destName, ULONGLONG length,
                        const CString& backupFolder);
    // Copies the file into the backup folder under destName; FALSE when the name or folder is refused.
    BOOL CopyToBackup(const CString& tempFile, const CString& backupFolder, const CString& destName);
    // Adds a machine path made by the dialog to each selected element; replace deletes the element's
    // paths first.
    template <class Dialog, class Path> void AddMachinePaths();

    // template paths, colour part fill, part fill, grid fill and laser cut flags
public:
    // Asks the path sheet's template page for its chosen templates; returns how many of answer's slots
    // hold one (0 to 16, 0 without the sheet), whatever count the page reported.
    int GetDesignTemplates(tagDESIGNTEMPLATES& answer);
    // A path from every template for every selected element, from its whole outline.
    void GroupPathApply();
    // A path from every template for every selected element, from the rings of the colour the user picks.
    void ColorPathApply();
    // The distinct ring colours of the selected elements' rings in first-seen order; returns the count.
    int GetSlctColorList(CWordArray& colours);
    // Appends to result the grid of one region (rings: an outer ring and its holes).
    void GridFill(CRingArray& result, CRingArray& rings, int mode, int colour, double width, double angle,
                  double spacing);
    // The grid record brought into the grid tool's bounds: spacing at least 0.001, line width 0 to a
    // third of the spacing, angle 0 to 360.
    static tagGRIDFILLPARA BoundGridFillPara(const tagGRIDFILLPARA& para);

protected:
    // The colour part fill with a sheet made by the caller (its pages added).
    void ColorPartFill(CSheetColorFillBase& sheet);
    // A new path from the template, made as the path pages would make it (SettleTemplatePath, the
    // template untouched), worked out from rings; colour >= 0 makes it a by-colour path, seed a point
    // fill. Added to the manager and drawn. Returns what was raised for the path (empty: nothing).
    CString AddPathFromTemplate(CBasePath* tmpl, int id, CRingArray& rings, int colour, CDPoint* seed);
    // The element's rings of a colour (carryingOnly: only those carrying it, else with the rings directly
    // inside them), as lines and Beziers, appended to out.
    void RingsOfColour(CRingArray& out, int id, int colour, bool carryingOnly);
    // The rings of an element around point (the innermost rings enclosing it and their holes).
    static void KeepRingsAround(CRingArray& out, CRingArray& rings, CDPoint& point);
    // Adds the rings as a new graph element with that attribute on the current page, as one undo step
    // (removedId >= 0: that element's removal is part of the step). Returns the new id.
    int AddFillElement(CRingArray& rings, tagELEATTRIBUTE& attr, int removedId);
};
