/*
 * Carries the speed settings from the INI section into the dialog and, on OK, back to the file and
 * the shared parameter block. Loading fills the member texts and flags, and UpdateData moves them
 * between members and controls. OnOK works in a fixed order: read the controls, check the texts,
 * take the axis text, write the file, then convert the same texts to numbers and publish them. A
 * failure at any step ends the sequence with the dialog still open. What counts as a fitting text
 * is decided by the key table of the work parameters, not here.
 */
#include "config/speedparamdlg.h"

#include "common/stationhelpers.h"
#include "decimalword.h"
#include "traymenustate.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSection = "ImportParameters";
constexpr int kRotaryAxisChoices = 4;

// Integers and reals as the work-parameter loader reads them: the leading number, 0 without one, held
// to the field's range.
int32_t TextToInteger(const CString& text) {
    // An oversized text ends at a limit instead of wrapping: "3000000000" gives 2147483647. Where
    // strtoll itself overflows it returns its own extreme, which the same comparison brings down.
    // "12abc" gives 12.
    const long long value = std::strtoll(text, nullptr, 10);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

float TextToReal(const CString& text) {
    const double value = std::strtod(text, nullptr);
    // Only a NaN differs from itself. strtod accepts the word "nan", and both range comparisons
    // below would let it through.
    if (!(value == value))
        return 0.0f;
    // The clamp comes before the narrowing, because converting a double beyond the float range is
    // undefined. "1e39" becomes FLT_MAX and "-1e39" becomes -FLT_MAX.
    const double limit = BinaryWidened(FLT_MAX); // the float's own range, exact in a double
    return value > limit ? FLT_MAX : value < -limit ? -FLT_MAX : float(value);
}

// The text of a key as loaded: a text its field cannot hold is replaced by the field's default, the value
// the work-parameter loader uses in its place.
CString LoadedText(const char* key, const char* dialogDefault) {
    // Two defaults are in play. dialogDefault goes with the read itself, while the key table's
    // default replaces a stored text that does not fit: "abc" under "FeedSpeed(mm/s)" is shown as
    // "50", not as "100".
    const CString text = GetIniString(kSection, key, dialogDefault);
    if (ImportParameterFits(key, text))
        return text;
    // Null means the key is not in the table. Such a key never fits either, so its stored text is
    // dropped and dialogDefault is shown.
    const char* fieldDefault = ImportParameterDefault(key);
    return fieldDefault != nullptr ? CString(fieldDefault) : CString(dialogDefault);
}

} // namespace

IMPLEMENT_DYNAMIC(CSpeedParamDlg, CDialog)

BEGIN_MESSAGE_MAP(CSpeedParamDlg, CDialog)
ON_BN_CLICKED(IDC_SMOOTH_DATA, &CSpeedParamDlg::OnDependentCheck)
ON_BN_CLICKED(IDC_IS_IMAGE, &CSpeedParamDlg::OnDependentCheck)
ON_BN_CLICKED(IDC_USE_R_AXIS, &CSpeedParamDlg::OnDependentCheck)
END_MESSAGE_MAP()

CSpeedParamDlg::CSpeedParamDlg(CWnd* pParent) : CDialog(IDD_SPEED_PARAM, pParent) {
    // The template has to be registered before the window is created from IDD_SPEED_PARAM, so this
    // is done at construction.
    RegisterSettingsEditorResources(g_Language == 1);
}

// The edits are exchanged as plain text, so no number is parsed or refused here; that is left to
// CheckTexts. The axis box yields the index of its selection, -1 without one.
void CSpeedParamDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_USE_G_SPEED, m_bUseGSpeed);
    DDX_Text(pDX, IDC_FEED_SPEED, m_strFeedSpeed);
    DDX_Text(pDX, IDC_TRAVEL_SPEED, m_strTravelSpeed);
    DDX_Text(pDX, IDC_PLUNGE_SPEED, m_strPlungeSpeed);
    DDX_Check(pDX, IDC_SMOOTH_DATA, m_bSmoothData);
    DDX_Text(pDX, IDC_SMOOTH_ERROR, m_strSmoothError);
    DDX_Check(pDX, IDC_IS_IMAGE, m_bIsImage);
    DDX_Text(pDX, IDC_IMAGE_START_DISTANCE, m_strImageStartDistance);
    DDX_Text(pDX, IDC_IMAGE_SPEED_LIMIT, m_strImageSpeedLimit);
    DDX_Check(pDX, IDC_USE_R_AXIS, m_bUseRaxis);
    DDX_CBIndex(pDX, IDC_ROTATE_AXIS, m_nRotateAxis);
    DDX_Text(pDX, IDC_OBJECT_RADIUS, m_strObjectRadius);
    DDX_Text(pDX, IDC_STOP_DELAY, m_strStopDelay);
    DDX_Text(pDX, IDC_LIFT_HEIGHT, m_strLiftHeight);
    DDX_Text(pDX, IDC_SPEED_DOWN_DISTANCE, m_strSpeedDownDistance);
}

BOOL CSpeedParamDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The items must exist before UpdateData(FALSE) below, or there would be nothing for the
    // loaded index to select. Each item's text equals its index, which is why LoadFromIni can use
    // the stored axis number as the selection.
    if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATE_AXIS))) {
        for (int i = 0; i < kRotaryAxisChoices; ++i) {
            CString item;
            item.Format("%d", i);
            box->AddString(item);
        }
    }
    LoadFromIni();
    UpdateData(FALSE);
    UpdateEnabledStates();
    return TRUE;
}

void CSpeedParamDlg::LoadFromIni() {
    auto flag = [](const char* key) { return IsEnabledText(GetIniString(kSection, key, "false")) ? 1 : 0; };
    m_bUseGSpeed = flag("UseGSpeed");
    m_bSmoothData = flag("SmoothData");
    m_bIsImage = flag("IsImage");
    m_bUseRaxis = flag("UseRaxis");
    m_strFeedSpeed = LoadedText("FeedSpeed(mm/s)", "100");
    m_strTravelSpeed = LoadedText("TravelSpeed(mm/s)", "100");
    m_strPlungeSpeed = LoadedText("PlungeSpeed(mm/s)", "10");
    m_strSmoothError = LoadedText("SmoothError(mm)", "0.02");
    m_strImageStartDistance = LoadedText("ImageStartDistance(mm)", "0");
    m_strImageSpeedLimit = LoadedText("ImageSpeedLimit(mm/s)", "0");
    m_strObjectRadius = LoadedText("ObjectRadius(mm)", "0");
    m_strStopDelay = LoadedText("StopDelay(second)", "5");
    m_strLiftHeight = LoadedText("LiftHeight(mm)", "5");
    m_strSpeedDownDistance = LoadedText("SpeedDownDistance(mm)", "0");
    // A stored number such as "7" is a valid integer and passes LoadedText, but no item has that
    // index. The box then shows no selection, and OnOK falls back to axis "0".
    m_nRotateAxis = TextToInteger(LoadedText("RotateAxis", "0"));
}

// Works from the members, not from the check boxes, so these must be current: OnInitDialog has
// just loaded them, and OnDependentCheck reads them in first. The result also decides which edits
// CheckTexts looks at.
void CSpeedParamDlg::UpdateEnabledStates() {
    auto enable = [this](int id, int on) {
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on != 0);
    };
    enable(IDC_SMOOTH_ERROR, m_bSmoothData);
    enable(IDC_IMAGE_START_DISTANCE, m_bIsImage);
    enable(IDC_IMAGE_SPEED_LIMIT, m_bIsImage);
    enable(IDC_ROTATE_AXIS, m_bUseRaxis);
    enable(IDC_OBJECT_RADIUS, m_bUseRaxis);
}

void CSpeedParamDlg::OnDependentCheck() {
    UpdateData(TRUE);
    UpdateEnabledStates();
}

BOOL CSpeedParamDlg::CheckTexts() {
    // The order of the rows decides which edit is reported first when several are wrong. Each key
    // must match the work-parameter table letter for letter, unit included, since an unknown key
    // fits no text and the edit would be refused whatever it holds. The integer mark only selects
    // the wording of the message. The axis is missing because its text comes from the box.
    const struct {
        int id;
        const CString& text;
        const char* key;
        bool integer;
    } fields[] = {
        {IDC_FEED_SPEED, m_strFeedSpeed, "FeedSpeed(mm/s)", false},
        {IDC_TRAVEL_SPEED, m_strTravelSpeed, "TravelSpeed(mm/s)", false},
        {IDC_PLUNGE_SPEED, m_strPlungeSpeed, "PlungeSpeed(mm/s)", false},
        {IDC_SMOOTH_ERROR, m_strSmoothError, "SmoothError(mm)", false},
        {IDC_IMAGE_START_DISTANCE, m_strImageStartDistance, "ImageStartDistance(mm)", false},
        {IDC_IMAGE_SPEED_LIMIT, m_strImageSpeedLimit, "ImageSpeedLimit(mm/s)", false},
        {IDC_OBJECT_RADIUS, m_strObjectRadius, "ObjectRadius(mm)", false},
        {IDC_STOP_DELAY, m_strStopDelay, "StopDelay(second)", true},
        {IDC_LIFT_HEIGHT, m_strLiftHeight, "LiftHeight(mm)", false},
        {IDC_SPEED_DOWN_DISTANCE, m_strSpeedDownDistance, "SpeedDownDistance(mm)", false},
    };
    for (const auto& f : fields) {
        CWnd* edit = GetDlgItem(f.id);
        // A disabled edit cannot be corrected: its text is kept as it was loaded.
        if (edit && !edit->IsWindowEnabled())
            continue;
        if (ImportParameterFits(f.key, f.text))
            continue;
        // Without a range of its own a field takes what a float holds (exact in a double).
        const double floatLimit = BinaryWidened(FLT_MAX);
        // The limits are preset because ImportParameterRange leaves them alone for an unknown key.
        double minimum = -floatLimit, maximum = floatLimit;
        ImportParameterRange(f.key, minimum, maximum);
        // Integer fields carry the float limits in the table as well, so they are excluded by
        // their mark and get the 32-bit wording. Of these edits only the lift height has a
        // narrower range: "-1" there brings up the message that names 0 as the minimum.
        const bool ranged = !f.integer && (minimum > -floatLimit || maximum < floatLimit);
        CString message;
        if (g_Language == 1) {
            // Both unranged wordings are given the two 32-bit limits. The one for real numbers has
            // no place for them, and surplus format arguments are ignored.
            if (ranged)
                message.Format("The value %s does not fit. Enter a number from %g to %.2f.", (LPCTSTR)f.text,
                               minimum, maximum);
            else
                message.Format(f.integer ? "The value %s does not fit. Enter a whole number from %d to %d."
                                         : "The value %s does not fit. Enter a number.",
                               (LPCTSTR)f.text, INT32_MIN, INT32_MAX);
        } else {
            if (ranged)
                message.Format(winport::Utf8ToAcp("数值 %s 超出范围，请输入 %g 至 %.2f 之间的数字。"),
                               (LPCTSTR)f.text, minimum, maximum);
            else
                message.Format(winport::Utf8ToAcp(f.integer ? "数值 %s 超出范围，请输入 %d 至 %d 之间的整数。"
                                                            : "数值 %s 无效，请输入一个数字。"),
                               (LPCTSTR)f.text, INT32_MIN, INT32_MAX);
        }
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        if (edit) {
            edit->SetFocus();
            // Selects the whole text, so that typing replaces the refused value.
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return FALSE;
    }
    return TRUE;
}

void CSpeedParamDlg::OnOK() {
    // UpdateData must come first, since CheckTexts judges the member texts and not the controls.
    if (!UpdateData(TRUE) || !CheckTexts())
        return;
    // This text stands when nothing is selected, so the file still receives a number.
    m_strRotateAxis = "0";
    auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATE_AXIS));
    if (box && m_nRotateAxis >= 0 && m_nRotateAxis < box->GetCount())
        box->GetLBText(m_nRotateAxis, m_strRotateAxis);
    // Values the settings file would not take are not used as if saved: the user is told, and the dialog
    // stays open with them, to save again (once the folder may be written) or to cancel.
    if (!SaveToIni()) {
        // The error code is taken before anything else is called that could change it.
        ReportNotSaved(GetLastError());
        return;
    }
    // Needs m_strRotateAxis from above. The shared block is changed only after every key has been
    // written, so a failed save leaves the running values as they were.
    ImportParameters params = BuildImportParameters();
    ExchangeImportParameters(0, &params);
    EndDialog(IDOK);
}

BOOL CSpeedParamDlg::SaveToIni() {
    const struct {
        const char* key;
        CString value;
    } keys[] = {
        {"UseGSpeed", m_bUseGSpeed ? "enable" : "disable"},
        {"SmoothData", m_bSmoothData ? "enable" : "disable"},
        {"IsImage", m_bIsImage ? "enable" : "disable"},
        {"UseRaxis", m_bUseRaxis ? "enable" : "disable"},
        {"ImageStartDistance(mm)", m_strImageStartDistance},
        {"ImageSpeedLimit(mm/s)", m_strImageSpeedLimit},
        {"SmoothError(mm)", m_strSmoothError},
        {"FeedSpeed(mm/s)", m_strFeedSpeed},
        {"TravelSpeed(mm/s)", m_strTravelSpeed},
        {"PlungeSpeed(mm/s)", m_strPlungeSpeed},
        {"LiftHeight(mm)", m_strLiftHeight},
        {"SpeedDownDistance(mm)", m_strSpeedDownDistance},
        {"StopDelay(second)", m_strStopDelay},
        {"RotateAxis", m_strRotateAxis},
        {"ObjectRadius(mm)", m_strObjectRadius},
    };
    // Each OK writes the whole list again from its first key, so saving again after a failure
    // part-way also covers the keys that had already gone out.
    for (const auto& k : keys) {
        // Cleared before each write, so that a code left by an earlier call is not reported as the
        // reason for this failure.
        SetLastError(ERROR_SUCCESS);
        if (!WriteIniString(kSection, k.key, k.value)) {
            if (GetLastError() == ERROR_SUCCESS)
                SetLastError(ERROR_PATH_NOT_FOUND); // no settings file to write: the program path is unknown
            return FALSE;
        }
    }
    return TRUE;
}

void CSpeedParamDlg::ReportNotSaved(DWORD error) {
    const bool english = g_Language == 1;
    // Stays null for codes without a sentence of their own; those are shown by number, for example
    // "error 87".
    const char* why = nullptr;
    switch (error) {
    case ERROR_ACCESS_DENIED:
        why = english ? "this user may not read or write its folder or the file"
                      : "当前用户无权读取或写入该文件或其所在文件夹";
        break;
    case ERROR_BUSY:
        why = english ? "another program kept it in use too long" : "另一个程序长时间占用该文件";
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        why = english ? "the disk is full" : "磁盘已满";
        break;
    default:
        break;
    }
    // The Chinese literals are UTF-8 and are converted to the ANSI code page that the message box
    // and Format work with. The English ones pass unchanged.
    const auto text = [english](const char* utf8) {
        return CString(english ? utf8 : winport::Utf8ToAcp(utf8));
    };
    CString reason;
    if (why)
        reason = text(why);
    else
        reason.Format(text(english ? "error %lu" : "错误 %lu"), static_cast<unsigned long>(error));
    CString message;
    // Path and reason go in as arguments, so a percent sign in either is not taken for a format
    // code.
    message.Format(
        text(english
                 ? "The speed settings were not saved to %s: %s.\nThe values stay in this dialog: "
                   "save again once the file may be written, or cancel."
                 : "速度参数未能保存到 %s：%s。\n数值仍保留在对话框中：可在文件可写入后再次保存，或取消。"),
        (LPCTSTR)GetDefaultIniPath(), (LPCTSTR)reason);
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
}

// Reads the members only, so they must have been filled by UpdateData, and m_strRotateAxis by
// OnOK. The two converters turn whatever text they get into a value within range, so no NaN or
// infinity reaches the block.
ImportParameters CSpeedParamDlg::BuildImportParameters() const {
    ImportParameters p{};
    p.nUseGSpeed = m_bUseGSpeed ? 1 : 0;
    p.nIsImage = m_bIsImage ? 1 : 0;
    p.fImageStartDistance = TextToReal(m_strImageStartDistance);
    p.fImageSpeedLimit = TextToReal(m_strImageSpeedLimit);
    p.nSmoothData = m_bSmoothData ? 1 : 0;
    p.fSmoothError = TextToReal(m_strSmoothError);
    p.fFeedSpeed = TextToReal(m_strFeedSpeed);
    p.fTravelSpeed = TextToReal(m_strTravelSpeed);
    p.fPlungeSpeed = TextToReal(m_strPlungeSpeed);
    p.fLiftHeight = TextToReal(m_strLiftHeight);
    p.fSpeedDownDistance = TextToReal(m_strSpeedDownDistance);
    p.nStopDelay = TextToInteger(m_strStopDelay);
    p.nUseRaxis = m_bUseRaxis ? 1 : 0;
    p.nRotateAxis = TextToInteger(m_strRotateAxis);
    p.fObjectRadius = TextToReal(m_strObjectRadius);
    return p;
}
