// The machine-tool side of the path design view: the router path commands, the machine job output and
// the device sheets of the active laser and machine.
#include "pathoutput.h"

#include "activedevice.h"
#include "dlgmachinepath.h"
#include "edit2ddoc.h"
#include "eleset.h"
#include "jobwrite.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "netconfigpages.h"
#include "pathmanager.h"
#include "progressdlg.h"
#include "sheetdeviceset.h"
#include "usbconfigpages.h"
#include "viewpathdesign.h"
#include "wholenumber.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace pathoutput;

// ---- machine paths

template <class Dialog, class Path> void CViewPathDesign::AddMachinePaths() {
    // Instantiated once for each router path kind: one dialog run gives the parameters, which are
    // then applied to each selected element in selection order. Cancelling leaves every path as it
    // was.
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    Dialog dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    CEleSet& set = doc->m_EleSet;
    CString laidNothing;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int id = set.GetSelEleID(i);
        // The delete comes before AddNewPath, since both work on the same element id. With any
        // other m_nReplace value the new path is added and DeletePath is not called.
        if (dialog.m_nReplace == 1)
            manager->DeletePath(id);
        // No code here deletes the path; AddNewPath below receives the pointer. A return put
        // between the two would leave the path without an owner.
        auto* path = new Path(id, dialog.m_nPriority);
        // The dialog's parameters go in before Calc, so that the path is calculated with them.
        dialog.SetLastPara(path);
        CRingArray scratch;
        path->Calc(id, *set.ReadPureGraphRing(id, scratch));
        // Read after Calc, when it is known whether the path laid anything. Such a path is still
        // added, and the lines are gathered so that the user gets one message after the loop
        // instead of one for each element.
        laidNothing += LaidNothingLine(path);
        manager->AddNewPath(path);
    }
    Invalidate();
    TellLaidNothing(laidNothing);
}

// This command and the five after it differ only in their pair of types. A dialog used here needs
// m_nReplace, m_nPriority and a SetLastPara that takes its path type; a path needs a constructor
// from id and priority, and Calc.
void CViewPathDesign::OnMachinePathCut() {
    AddMachinePaths<CDlgMachineCut, CMachineCutPath>();
}

void CViewPathDesign::OnMachinePathSweep() {
    AddMachinePaths<CDlgMachineSweep, CMachineSweepPath>();
}

void CViewPathDesign::OnMachinePath3DCut() {
    AddMachinePaths<CDlgMachine25CutPath, CMachine25CutPath>();
}

void CViewPathDesign::OnMachineDrillPoint() {
    AddMachinePaths<CDlgMachinePointDrill, CMachineDrillPointPath>();
}

void CViewPathDesign::OnMachineDrillLine() {
    AddMachinePaths<CDlgMachineLineDrill, CMachineDrillLinePath>();
}

void CViewPathDesign::OnMachineDrillRegion() {
    AddMachinePaths<CDlgMachineRegionDrill, CMachineDrillRegionPath>();
}

// ---- the machine job

void CViewPathDesign::OnMachineOutput() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    OutputPages pages;
    CPageOutToolSlct toolPage;
    // The tools used by the present paths fill the tool page before the sheet runs; the user's
    // choice is read back from it afterwards. With no tools the range is empty and so is the list.
    CArray<tagTOOLPARA, tagTOOLPARA&> used;
    manager->GetAllToolParas(used);
    toolPage.AddToolParas(std::vector<tagTOOLPARA>(used.GetData(), used.GetData() + used.GetSize()));
    CDRect pageRect = GetPageOutRect();
    if (!RunOutputSheet(pages, doc->GetPathName(), 0, manager, pageRect, IDS_OUT_MACHINE_SHEET, true, &toolPage,
                        nullptr))
        return;
    std::vector<tagTOOLPARA> chosen;
    toolPage.GetSlctTools(chosen);
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    // This array type's Add takes a non-const reference, so the loop variable can't be const.
    for (tagTOOLPARA& tool : chosen)
        tools.Add(tool);

    CWordArray ids;
    CollectOutputIds(pages.scope.m_nScope, 2, ids);
    CString layerText = pages.scope.m_nScope == 2 ? pages.scope.m_strLayers : CString();

    const bool standardText = pages.device.m_bStdTextOut != 0;
    char tempName[MAX_PATH] = {};
    // A standard text job goes to the file the user named, which it replaces only once written whole; a
    // controller job goes to a new temporary file.
    std::unique_ptr<CFile> opened;
    if (standardText) {
        // `opened` is set only when Open succeeds, so a failure of either kind of file ends in the
        // single null check below.
        auto text = std::make_unique<CSaveFile>();
        if (text->Open(pages.device.m_strFileName))
            opened = std::move(text);
    } else if (MakeTempFile("mchn", tempName)) {
        auto temp = std::make_unique<CFile>();
        if (temp->Open(tempName, CFile::modeCreate | CFile::modeReadWrite))
            opened = std::move(temp);
    }
    if (!opened) {
        // tempName stays empty for a text job, so this delete never touches the file the user
        // named.
        if (tempName[0])
            ::DeleteFile(tempName);
        Message(IDS_OUT_NO_TEMP_FILE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFile& file = *opened;
    tagTEXTFILECFGTYPE textCfg = pages.device.GetTextCfg();
    manager->SetStandardTextPara(textCfg, pages.device.m_bStdTextOut);
    CDRect work, moved;
    const bool move = pages.pos.m_bOptionA != 0;
    // MoveBlank's result has to be kept until the job is written, because RestoreBlank needs it to
    // undo the move.
    if (move)
        moved = manager->MoveBlank(pageRect, pages.pos.m_bOptionA, pages.pos.m_nChoiceB, work);
    long written = 0;
    // Declared after `opened` and so destroyed before it: the file object still exists when this
    // guard cleans up. Every return before Keep() drops the job.
    jobwrite::UnfinishedJob unfinished(file, tempName); // a write that fails throws; the file goes with it
    // The job's progress is shown as it is written, and its Cancel stops the job: nothing of it is kept.
    CDlgProgress progress(this);
    progress.CenterWindow();
    progress.ShowWindow(SW_SHOW);
    // Starts at -1 so that a first share of 0 percent still differs and is sent.
    int shown = -1;
    manager->SetJobWatch([&](double share) {
        const int percent = WholeWithin<int>(share * 100, WHOLE_TRUNCATE, 0, 100, 0);
        // Shares of 0.421 and 0.428 both truncate to 42, so the second sends no message. After a
        // Cancel the message is sent even for an unchanged percentage, as its zero result is what
        // makes the watch return false.
        if (percent == shown && !progress.m_bCancel)
            return true;
        shown = percent;
        return progress.SendMessage(WM_GETPROGRESS, 0, percent) != 0;
    });
    // The blank goes back whether or not the job could be written.
    const bool wrote = jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
        written = manager->OutputUSBMachine(file, ids, layerText, pages.para.m_fUpSpeed, pages.Autofocus(),
                                            pages.device.m_strFileName, pages.device.m_strDevice, pageRect,
                                            pages.copies.m_nCopyCount, pages.pos.m_nChoiceA, tools);
    });
    // The watch holds references to `progress` and `shown`, both locals of this call, so it is
    // taken off before the window goes and on failure too.
    manager->SetJobWatch(nullptr);
    progress.DestroyWindow();
    if (move)
        manager->RestoreBlank(moved);
    Invalidate();
    if (!wrote)
        return;
    // Zero or less means a refused job. Without the test a result of -1 would turn into a huge
    // unsigned time and pass as a written job.
    const unsigned long seconds = written > 0 ? (unsigned long)written : 0;
    ULONGLONG length = 0;
    if (!jobwrite::Guarded(jobwrite::kJobNotWritten, [&] {
            // Taken while the file is still open and before the header is patched; DeliverToDrive
            // gets this value at the end.
            length = file.GetLength();
            // A refused job leaves the file without a header: nothing to patch. A refused text job is not
            // closed: closing it would replace the file the user named.
            if (!standardText)
                PatchPageCopies(file, pages, doc->m_EleSet.GetAllExtent(GetCurrPage()));
            // Closing can fail as well, so it stays inside the guard: on failure the function
            // returns before Keep() and the job is dropped.
            if (!standardText || seconds > 0)
                file.Close();
        }))
        return;
    // A refused job (a controller job, a path that lays nothing) is not kept: a text job of nothing does
    // not replace the file the user named.
    if (seconds > 0)
        unfinished.Keep();
    // A finished text job already lies under the user's name. What follows handles only a
    // controller job, which is still in its temporary file.
    if (standardText || seconds == 0)
        return;
    ShowWorkTime(seconds);

    const CString destName = NameAfterBackslash(pages.device.m_strFileName);
    CString backup;
    // The backup is copied before delivery, because the temporary file may be deleted in the
    // branch below.
    if (pages.device.GetBkPath(backup))
        CopyToBackup(tempName, backup, destName);
    if (pages.device.m_nDeviceKind == OUT_TARGET_MACHINE_DEVICE) {
        // On success the temporary file is left in place for the device bar; on failure it is
        // removed here, since Keep() has ended the guard's hold on it.
        if (!HandOverToDeviceBar(tempName, destName, pages.device.m_bSendOption))
            ::DeleteFile(tempName);
        return;
    }
    DeliverToDrive(tempName, destName, length, CString());
}

// ---- device sheets

void CViewPathDesign::OnMachineCfgDevice() {
    tagDEVICEPARA device{};
    tagSPEEDPARA first{}, second{};
    if (!GetActiveDeviceParas(device, first, second))
        return;
    CPageUSBDevAttr attributes;
    CPageUSBDevInOutPortSet ports;
    CPageUSBDevSpeedPara speed(IDS_OUT_SPEED1);
    CPageUSBDevMoreSet more;
    attributes.SetInitData(device);
    ports.SetInitData(device);
    speed.SetInitData(device, first);
    more.SetInitData(device);
    CPropertySheet sheet(Text(IDS_OUT_DEVICE_SHEET));
    sheet.AddPage(&attributes);
    sheet.AddPage(&ports);
    sheet.AddPage(&speed);
    sheet.AddPage(&more);
    // The callback gives -1 to accept the sheet, or else the index of the page that refused its
    // values. The speed page is 2, after attributes 0 and ports 1, so the number must follow any
    // change in the AddPage order.
    if (!RunSheet(sheet, [&] {
            attributes.GetData(device);
            return speed.GetData(first) ? -1 : 2;
        }))
        return;
    more.GetData(device);
    ports.GetData(device);
    // The sheet has a single speed page, and its values are written to both speed sets.
    if (WriteActiveDeviceParas(device, first, first) != 1)
        AfxMessageBox(DEVICE_SETTINGS_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
}

void CViewPathDesign::OnLaserCfgDevice() {
    // Types 3 and 4 use the network parameter structures and pages; every other type takes the USB
    // ones.
    const int type = GetActiveDeviceType();
    if (type == 3 || type == 4)
        LaserNetCfgDevice();
    else
        LaserUSBCfgDevice();
}

void CViewPathDesign::LaserNetCfgDevice() {
    tagNETDEVICEPARA device{};
    tagNETSPEEDPARA cut{}, sweep{};
    tagNETSWEEPACCPARA sweepAcc{};
    if (!GetActiveNetDeviceParas(device, cut, sweep, sweepAcc))
        return;
    short pwm = 0;
    // The value is reached by its byte offset in the structure. Copying bytes works whatever the
    // offset's alignment, where a cast to short* might not.
    std::memcpy(&pwm, reinterpret_cast<const BYTE*>(&device) + NET_DEVICE_SWEEP_PWM_OFFSET, sizeof pwm);
    CPageNetDevBaseAttr attributes;
    CPageNetCutSpeedParaSet cutPage(IDS_OUT_SPEED1), sweepPage(IDS_OUT_SPEED2);
    CPageNetLaserMore more;
    attributes.SetInitData(device);
    cutPage.SetInitData(device, cut);
    sweepPage.SetInitData(device, sweep);
    more.SetInitData(sweepAcc, pwm);
    CSheetNetDeviceSet sheet(Text(IDS_OUT_DEVICE_SHEET));
    sheet.AddPage(&attributes);
    sheet.AddPage(&cutPage);
    sheet.AddPage(&sweepPage);
    sheet.AddPage(&more);
    if (sheet.DoModal() != IDOK)
        return;
    attributes.GetLastData(device);
    cutPage.GetLastData(cut);
    sweepPage.GetLastData(sweep);
    more.GetLastData(sweepAcc, pwm);
    // Written back after attributes.GetLastData, which fills the same structure and could
    // otherwise overwrite the value edited on the last page.
    std::memcpy(reinterpret_cast<BYTE*>(&device) + NET_DEVICE_SWEEP_PWM_OFFSET, &pwm, sizeof pwm);
    if (WriteActiveNetDeviceParas(device, cut, sweep, sweepAcc) != 1)
        AfxMessageBox(DEVICE_SETTINGS_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
}

void CViewPathDesign::LaserUSBCfgDevice() {
    tagDEVICEPARA device{};
    tagSPEEDPARA first{}, second{};
    if (!GetActiveDeviceParas(device, first, second))
        return;
    CPageUSBDevAttr attributes;
    CPageUSBDevSpeedPara firstPage(IDS_OUT_SPEED1), secondPage(IDS_OUT_SPEED2);
    CPageUSBDevMoreSet more;
    attributes.SetInitData(device);
    firstPage.SetInitData(device, first);
    secondPage.SetInitData(device, second);
    secondPage.SetSpeedType(1);
    more.SetInitData(device);
    CSheetDeviceSet sheet(Text(IDS_OUT_DEVICE_SHEET));
    sheet.AddPage(&attributes);
    sheet.AddPage(&firstPage);
    sheet.AddPage(&secondPage);
    sheet.AddPage(&more);
    // Pages are checked in sheet order: if both speed pages hold bad values, 1 is returned and the
    // second page is not read until the first is accepted.
    if (!RunSheet(sheet, [&] {
            attributes.GetData(device);
            if (!firstPage.GetData(first))
                return 1;
            return secondPage.GetData(second) ? -1 : 2;
        }))
        return;
    more.GetData(device);
    if (WriteActiveDeviceParas(device, first, second) != 1)
        AfxMessageBox(DEVICE_SETTINGS_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
}
