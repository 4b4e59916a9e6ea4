#include "movectrlshared.h"

#include "devcommand.h"
#include "newpalettebar.h"
#include "sharedui.h"
#include "unitedit.h"

#include <cmath>
#include <cstdlib>

namespace hostlink {

namespace {

CString DistFormat(const tagLENGTHUNIT& unit) {
    CString format;
    format.Format("%%.%df%s", unit.nDecimals, unit.szLabel);
    return format;
}

CString DistText(const tagLENGTHUNIT& unit, double mm) {
    CString text;
    text.Format(DistFormat(unit), mm / unit.dFactor);
    return text;
}

} // namespace

void FillMoveDistList(CComboBox& box, float& distance) {
    const tagLENGTHUNIT unit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    CString file("MoveCtrl.ini");
    GetINIFileName(file);
    CWordArray values;
    CStringArray keys;
    GetININameValue(file, kMoveDistSection, values, keys);
    box.ResetContent();
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        const int at = box.AddString(DistText(unit, values[i] * 0.01));
        box.SetItemData(at, values[i]);
    }
    if (box.GetCount() > 0) {
        box.SetCurSel(box.GetCount() / 2);
        SelectedMoveDist(box, distance);
    }
}

BOOL SelectedMoveDist(CComboBox& box, float& distance) {
    const int sel = box.GetCurSel();
    if (sel < 0)
        return FALSE;
    distance = static_cast<float>(box.GetItemData(sel) * 0.01);
    return TRUE;
}

BOOL TakeTypedMoveDist(CComboBox& box, float& distance) {
    char typed[kTypedDistMaxChars + 1] = {};
    box.GetWindowText(typed, sizeof typed);
    const CString text(typed);
    if (text.IsEmpty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        return FALSE;
    }
    for (int i = 0; i < box.GetCount(); ++i) {
        CString entry;
        box.GetLBText(i, entry);
        if (entry.Left(text.GetLength()) == text) {
            box.SetCurSel(i);
            return SelectedMoveDist(box, distance);
        }
    }
    char* end = nullptr;
    const double shown = std::strtod(typed, &end);
    if (end == typed || !std::isfinite(shown) || shown <= 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return FALSE;
    }
    const tagLENGTHUNIT unit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    const double mm = shown * unit.dFactor;
    distance = static_cast<float>(mm);
    const int at = box.InsertString(0, DistText(unit, mm));
    box.SetItemData(at, static_cast<DWORD_PTR>(std::lround(mm * 100)));
    box.SetCurSel(at);
    return TRUE;
}

float ReadMoveSpeed(const CString& machineName) {
    CWinApp* app = AfxGetApp();
    const CString text = app ? app->GetProfileString(kMoveSpeedSection, machineName, kMoveSpeedDefault)
                             : CString(kMoveSpeedDefault);
    return static_cast<float>(std::atof(text));
}

void WriteMoveSpeed(const CString& machineName, float speed) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    CString text;
    text.Format("%.2f", speed);
    app->WriteProfileString(kMoveSpeedSection, machineName, text);
}

int SendCommand(CUSBDevCnnt* connection, CWnd* window, tagCMDPARA& command) {
    if (connection == nullptr)
        return 0;
    return connection->SendDeviceCommand(window, command);
}

void SendStop(CUSBDevCnnt* connection, CWnd* window) {
    tagCMDPARA stop = MakeCmd(CMD_STOP);
    SendCommand(connection, window, stop);
}

int PulsesOf(CUSBDevCnnt* connection, double mm, BYTE axis) {
    return connection ? connection->MM2Pulse(mm, axis) : 0;
}

void HoldWindowMessage(ContinuousHold& hold, CUSBDevCnnt* connection, CWnd* page, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    if (message == WM_CAPTURECHANGED && hold.CaptureLost(page, reinterpret_cast<HWND>(lParam)))
        SendStop(connection, page);
    else if (message == WM_SHOWWINDOW && !wParam)
        EndHold(hold, connection, page);
}

void EndHold(ContinuousHold& hold, CUSBDevCnnt* connection, CWnd* page) {
    if (hold.End(page))
        SendStop(connection, page);
}

BOOL IsItemOf(CWnd* page, HWND window, std::initializer_list<int> ids) {
    if (window == nullptr)
        return FALSE;
    for (int id : ids) {
        const HWND item = ::GetDlgItem(page->GetSafeHwnd(), id);
        if (item != nullptr && (window == item || ::IsChild(item, window)))
            return TRUE;
    }
    return FALSE;
}

CRect ItemRect(CWnd* page, int id) {
    CRect rect(0, 0, 0, 0);
    if (CWnd* item = page->GetDlgItem(id)) {
        item->GetWindowRect(&rect);
        page->ScreenToClient(&rect);
    }
    return rect;
}

int32_t SpeedValue(float speed) {
    return static_cast<int32_t>(std::lround(speed * 100.0));
}

int PageWorkState(CUSBDevCnnt* connection) {
    const int state = connection ? connection->m_nWorkState.load() : 0;
    return state == DEV_WORK_PAUSED ? DEV_WORK_IDLE : state;
}

BOOL FillToolTipText(NMHDR* pNMHDR, LRESULT* pResult) {
    return CNewPaletteBar::NeedText(0, pNMHDR, pResult);
}

} // namespace hostlink
