#include "movectrlshared.h"
#include "decimalword.h"

#include "devcommand.h"
#include "hostlinkres.h"
#include "newpalettebar.h"
#include "realequal.h"
#include "sharedui.h"
#include "unitedit.h"
#include "wholenumber.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hostlink {

namespace {

// The slowest jog a continuous-move command carries (one hundredth of mm/s), and the decimals its range
// is named with at least.
constexpr double kJogSpeedMin = 0.01;
constexpr int kJogSpeedDecimals = 2;
// The move command's form that moves by pulses from the current position (MoveTo's mode 5).
constexpr uint8_t kSubMoveBy = 5;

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
    CStringArray texts;
    CStringArray keys;
    GetININameString(file, kMoveDistSection, texts, keys);
    box.ResetContent();
    NoteTextUnit(box.m_hWnd, SYSPARA_LENGTH_UNIT_BLOCK, unit);
    for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
        // An entry is a whole number of hundredths from 1 to 65535; any other text (a word, "4,000", a
        // negative or larger number, which 16 bits would turn into another distance) is no entry.
        const char* text = texts[i];
        while (*text == ' ' || *text == '\t')
            ++text;
        char* end = nullptr;
        const long hundredths = std::isdigit((unsigned char)*text) ? std::strtol(text, &end, 10) : 0;
        while (end != nullptr && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == nullptr || *end != '\0' || hundredths < 1 || hundredths > 65535)
            continue;
        const int at = box.AddString(DistText(unit, hundredths * 0.01));
        box.SetItemData(at, static_cast<DWORD_PTR>(hundredths));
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
    // Typed beside entries shown in the unit the list was filled in, and read in that unit.
    const tagLENGTHUNIT unit = TextUnit(box.m_hWnd, SYSPARA_LENGTH_UNIT_BLOCK);
    // The whole text is the number, with blanks and the unit's label allowed after it ("2.5", "2.50mm").
    const char* start = typed;
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    const double shown = std::strtod(start, &end);
    bool whole = end != start;
    if (whole) {
        while (*end == ' ' || *end == '\t')
            ++end;
        const size_t label = strnlen(unit.szLabel, sizeof unit.szLabel);
        if (label > 0 && std::strncmp(end, unit.szLabel, label) == 0)
            end += label;
        while (*end == ' ' || *end == '\t')
            ++end;
        whole = *end == '\0';
    }
    const double mm = shown * unit.dFactor;
    const double hundredths =
        DecimalRatio(shown, unit.dFactor, 0.01, DECIMAL_ROUND); // of the typed digits and the unit's factor
    // An entry keeps its distance in hundredths of a millimetre: a value it cannot hold is refused.
    if (!whole || !std::isfinite(mm) || !(hundredths >= 1) || hundredths > (double)INT32_MAX) {
        MessageBeep(MB_ICONEXCLAMATION);
        return FALSE;
    }
    for (int i = 0; i < box.GetCount(); ++i) {
        if (ExactlyEqual((double)box.GetItemData(i), hundredths)) {
            box.SetCurSel(i);
            distance = static_cast<float>(mm);
            return TRUE;
        }
    }
    distance = static_cast<float>(mm);
    const int at = box.InsertString(0, DistText(unit, mm));
    // Checked above: whole, from 1 to the int32's end.
    box.SetItemData(at, static_cast<DWORD_PTR>(WholeWithin<int32_t>(hundredths, WHOLE_TRUNCATE, 0)));
    box.SetCurSel(at);
    return TRUE;
}

float ReadMoveSpeed(const CString& machineName) {
    CWinApp* app = AfxGetApp();
    const CString text = app ? app->GetProfileString(kMoveSpeedSection, machineName, kMoveSpeedDefault)
                             : CString(kMoveSpeedDefault);
    const char* start = text;
    char* end = nullptr;
    const double speed = std::strtod(start, &end);
    while (end != start && (*end == ' ' || *end == '\t'))
        ++end;
    // A text that an earlier version stored without a check ("nan", "-30.00") is not a speed to jog at, nor
    // is one in another notation than the decimal one written ("0x20" would read as 32).
    const bool hex = std::strpbrk(start, "xX") != nullptr;
    if (end == start || *end != '\0' || hex || !std::isfinite(speed) || speed <= 0 ||
        speed > BinaryWidened(FLT_MAX))
        return static_cast<float>(std::atof(kMoveSpeedDefault));
    return static_cast<float>(speed);
}

void WriteMoveSpeed(const CString& machineName, float speed) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !std::isfinite(speed) || speed <= 0)
        return;
    // The hundredths the jog command carries, on the speed's decimal: 1.005 is kept as 1.01, where the
    // float 1.005f would print 1.00 and come back a hundredth slower.
    CString text;
    text.Format("%.2f", DecimalWord(speed, 2, DECIMAL_ROUND) / 100);
    if (app->WriteProfileString(kMoveSpeedSection, machineName, text))
        return;
    // The speed stays in the page and is used; the user learns that it will not be there the next time.
    CString format, message;
    format.LoadString(IDS_MOVE_SPEED_NOT_KEPT);
    message.Format(format, (LPCTSTR)winport::GetAppProfileFile());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

double MaxJogSpeed(CUSBDevCnnt* connection) {
    const double carried = INT32_MAX / 100.0;
    const double machine = connection ? connection->GetMaxSpeed() : 0;
    return machine > 0 && machine < carried ? machine : carried;
}

bool JogSpeedFits(CUSBDevCnnt* connection, float speed) {
    // round(speed x 100) is what the command carries: it must be at least 1.
    return std::isfinite(speed) && DecimalWord(speed, 2, DECIMAL_ROUND) >= 1 &&
           DecimalValue(speed) <= MaxJogSpeed(connection);
}

BOOL CheckJogSpeed(CUSBDevCnnt* connection, float speed, const CUnitEdit& speedEdit) {
    if (JogSpeedFits(connection, speed))
        return TRUE;
    // The edit is read in the unit of its text (mm/s where its owner exchanges plain numbers); hundredths
    // of mm/s are what the command carries.
    const tagLENGTHUNIT unit = TextUnit(speedEdit.m_hWnd, SYSPARA_SPEED_UNIT_BLOCK);
    const auto accepts = [connection, &unit](const CString& text) {
        return JogSpeedFits(connection, TypedUnitValue(std::strtod(text, nullptr), unit));
    };
    const CString label(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel));
    const int decimals = std::max<int>(unit.nDecimals, kJogSpeedDecimals);
    CString format, message;
    format.LoadString(IDS_MOVE_SPEED_RANGE);
    message.Format(format, (LPCTSTR)InwardLimitText(kJogSpeedMin / unit.dFactor, false, decimals, accepts),
                   (LPCTSTR)label,
                   (LPCTSTR)InwardLimitText(MaxJogSpeed(connection) / unit.dFactor, true, decimals, accepts),
                   (LPCTSTR)label);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL TakeJogSpeed(CWnd* page, CUSBDevCnnt* connection, const float& speed, const CUnitEdit& speedEdit) {
    return page->UpdateData(TRUE) && CheckJogSpeed(connection, speed, speedEdit);
}

BOOL MovePulses(CUSBDevCnnt* connection, tagHELD mm, BYTE axis, int32_t& pulses) {
    pulses = 0;
    if (connection == nullptr)
        return FALSE;
    int count = 0;
    if (!connection->MM2PulseFits(mm, axis, count)) {
        AfxMessageBox(IDS_MOVE_OUT_OF_REACH, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    pulses = count;
    return TRUE;
}

BOOL CheckedMoveTo(CUSBDevCnnt* connection, tagHELD x, tagHELD y, tagHELD z, int mode) {
    int32_t pulses[3];
    const tagHELD mm[3] = {x, y, z}; // a page's float fields as floats
    for (int axis = 0; axis < 3; ++axis)
        if (!MovePulses(connection, mm[axis], static_cast<BYTE>(axis), pulses[axis]))
            return FALSE;
    return connection->MoveTo(x, y, z, mode) ? TRUE : FALSE;
}

BOOL CheckedMoveAxisTo(CUSBDevCnnt* connection, BYTE axis, tagHELD mm, int positionMode) {
    double xyz[3] = {};
    if (connection == nullptr || axis > 2 || !connection->GetCurPos(xyz, positionMode))
        return FALSE;
    // Both ends in pulses, the target's of its typed digits and the position's read back whole: a
    // difference taken in millimetres would be a binary one, no longer the digits typed.
    int32_t to = 0, from = 0;
    if (!MovePulses(connection, mm, axis, to) || !MovePulses(connection, xyz[axis], axis, from))
        return FALSE;
    const int64_t by = (int64_t)to - from;
    if (by < INT32_MIN || by > INT32_MAX) {
        AfxMessageBox(IDS_MOVE_OUT_OF_REACH, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    int32_t pulses[3] = {0, 0, 0};
    pulses[axis] = (int32_t)by;
    tagCMDPARA command = MakeCmd(CMD_MOVE, kSubMoveBy, 0, 0, pulses[0], pulses[1], pulses[2]);
    return connection->SendDeviceCommand(static_cast<HWND>(nullptr), command) ? TRUE : FALSE;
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

int PulsesOf(CUSBDevCnnt* connection, tagHELD mm, BYTE axis) {
    return connection ? connection->MM2Pulse(mm, axis) : 0;
}

BOOL HoldWindowMessage(ContinuousHold& hold, CUSBDevCnnt* connection, CWnd* page, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    if (message == WM_CAPTURECHANGED) {
        if (!hold.CaptureLost(page, reinterpret_cast<HWND>(lParam)))
            return FALSE;
        SendStop(connection, page);
        return TRUE;
    }
    bool ends = false;
    switch (message) {
    case WM_SHOWWINDOW:
        ends = !wParam;
        break;
    case WM_LBUTTONUP:
        // The release of a mouse hold that reached the page past its pre-translation (a modal loop).
        ends = hold.MouseHeld(page);
        break;
    case WM_COMMAND: {
        // A command of the page's controls: a button, a list's choice, an edit left.
        const UINT code = HIWORD(wParam);
        ends = code == BN_CLICKED || code == CBN_SELCHANGE || code == CBN_SELENDOK || code == CBN_DROPDOWN ||
               code == EN_KILLFOCUS;
        break;
    }
    case WM_NOTIFY:
        ends = lParam != 0 && reinterpret_cast<const NMHDR*>(lParam)->code == (UINT)UDN_DELTAPOS;
        break;
    default:
        break;
    }
    if (!ends || !hold.Held(page))
        return FALSE;
    EndHold(hold, connection, page);
    return TRUE;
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
    const double value = DecimalWord(speed, 2, DECIMAL_ROUND);
    return WholeIfFits<int32_t>(value, WHOLE_TRUNCATE).value_or(0);
}

int PageWorkState(CUSBDevCnnt* connection) {
    const int state = connection ? connection->m_nWorkState.load() : 0;
    return state == DEV_WORK_PAUSED ? DEV_WORK_IDLE : state;
}

BOOL FillToolTipText(NMHDR* pNMHDR, LRESULT* pResult) {
    return CNewPaletteBar::NeedText(0, pNMHDR, pResult);
}

} // namespace hostlink
