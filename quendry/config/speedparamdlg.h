// The speed parameter dialog: edits the import parameters of section "ImportParameters" of the program's
// own INI file and, when saved, writes them both to the file and into the station's global block.
//
// Flags are written as "enable" / "disable" and read back with IsEnabledText (the work-parameter loader
// takes the same two words); the texts of the edits go to the file exactly as typed, once each enabled
// edit holds wholly a number its field can carry (a float for distances and speeds, a 32-bit integer for
// the stop delay): any other text is refused with a message, its edit focused, and nothing is saved. The
// rotary-axis box
// offers the axis numbers "0" to "3", so the number written is the number shown.
#pragma once

#include "config/settingseditorres.h"
#include "config/workparameters.h"
#include "winport.h"

class CSpeedParamDlg : public CDialog {
    DECLARE_DYNAMIC(CSpeedParamDlg)
public:
    explicit CSpeedParamDlg(CWnd* pParent = nullptr);

    // The import parameters the saved texts give (flags 0 or 1; numbers read as the loader reads them).
    ImportParameters BuildImportParameters() const;

    int m_bUseGSpeed = 0;
    int m_bSmoothData = 0;
    int m_bIsImage = 0;
    int m_bUseRaxis = 0;
    int m_nRotateAxis = -1; // selected item of box 1070, -1 none
    CString m_strFeedSpeed;
    CString m_strTravelSpeed;
    CString m_strPlungeSpeed;
    CString m_strSmoothError;
    CString m_strImageStartDistance;
    CString m_strImageSpeedLimit;
    CString m_strObjectRadius;
    CString m_strStopDelay;
    CString m_strLiftHeight;
    CString m_strSpeedDownDistance;
    CString m_strRotateAxis; // the text of the selected item, taken at saving

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnDependentCheck();
    DECLARE_MESSAGE_MAP()

private:
    // Every enabled edit's text fits its field; otherwise the message, the focus on the edit and FALSE.
    BOOL CheckTexts();
    void LoadFromIni();
    // Writes the fifteen keys in order; FALSE (the last error set) at the first that could not be written.
    [[nodiscard]] BOOL SaveToIni();
    // Tells the user that the values were not saved, and why.
    void ReportNotSaved(DWORD error);
    void UpdateEnabledStates();
};
