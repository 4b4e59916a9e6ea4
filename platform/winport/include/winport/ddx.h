// Dialog data exchange: moving values between a dialog's members and its controls (UpdateData), with the
// class library's parse rules and messages.
//
// Numbers typed into an edit box are read as the class library reads them: blanks and tabs around the
// number are allowed; an integer is decimal with an optional sign (an unsigned one without '-'); a text
// that converts to 0 without starting with '0' is no number ("", "+0", ".0", "abc"); anything after the
// number fails ("12a"). An integer beyond the type's range is cut to the range's end, as strtol does on
// Windows. A real number must be finite and within its type: "nan", "inf" and "1e400" (and "1e40" for a
// float) are no numbers, since no field can carry them. Integers are written back with %d / %u / %ld / %lu, floats with %.*g and 6 digits, doubles with
// 15. A failed parse or check shows the class library's message ("Please enter an integer." ...) in a
// message box, puts the focus on the control (selecting its text) and makes UpdateData return FALSE.
#pragma once

#include "winport/wnd.h"

class WINPORT_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    UINT m_idLastControl = 0;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Reports the failure: focus on the last control prepared, then leaves the exchange.
    [[noreturn]] void Fail();
};

// Edit boxes
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
WINPORT_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// Buttons, combo boxes, list boxes
WINPORT_API void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
WINPORT_API void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
WINPORT_API void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
WINPORT_API void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
WINPORT_API void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
WINPORT_API void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
WINPORT_API void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
WINPORT_API void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// Binds a control object to the dialog item (once); the object's class gives an item of open kind its kind.
WINPORT_API void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// A slider's position; loading sets it within the slider's range, as the control does.
WINPORT_API void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

// Checks, run after the DDX_Text of the same value; they check only when saving.
WINPORT_API void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
WINPORT_API void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
WINPORT_API void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
WINPORT_API void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
WINPORT_API void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
WINPORT_API void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
WINPORT_API void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
WINPORT_API void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
WINPORT_API void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);

// The class library's prompts for failed exchanges.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117
