// Laser output: the search for the laser controller's removable drive, the dialog that asks for the
// output file name, the up speed and the receiving device, and the shell of the laser path dialog.
#pragma once

#include "toolroute_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Finds the removable drive marked as the controller's (its volume serial number) from C: to Z:; with
// several, the user chooses. On success writes "X:" into drive (at least 3 bytes) and returns 1; 0 when no
// drive qualifies or the choice is cancelled. The first argument is not used.
TOOLROUTE_API int GetCNCLaserDstFile(DWORD unused, char* drive);

// Record 20003 of the dialog-parameter file.
#pragma pack(push, 1)
struct tagLASEROUTRECORD {
    float fUpSpeed;       // offset 0
    char szFileName[128]; // NUL-padded, offset 4
    int32_t nFixed;       // always 1, offset 132
    int32_t nOutRadio2;   // offset 136
};
#pragma pack(pop)
static_assert(sizeof(tagLASEROUTRECORD) == 140);
static_assert(offsetof(tagLASEROUTRECORD, nFixed) == 132 && offsetof(tagLASEROUTRECORD, nOutRadio2) == 136);

class TOOLROUTE_API CDlgLaserOut : public CDialog {
    DECLARE_DYNAMIC(CDlgLaserOut)
public:
    explicit CDlgLaserOut(CWnd* pParent = nullptr);

    CString m_strFileName;
    float m_fUpSpeed = 800.0f;
    int m_nOutChoice = 0;
    int m_nCheck1 = 0;
    int m_nCheck2 = 0;
    int m_nOutRadio2 = 1;
    CString m_strOutText;
    CString m_strDeviceName;
    int m_nDeviceSource = 0;

    BOOL LoadDlgPara();
    void SaveDlgPara();
    static int GetDlgParaSize() { return (int)sizeof(tagLASEROUTRECORD); }
    // The short name the controller takes: the name without folders and extension, then ".dat". FALSE
    // when it has a space, a control character or a non-ASCII byte, or more than 8 characters; name is
    // still the corrected one.
    static BOOL MakeControllerFileName(CString& name);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnRadioSlctOut();
    afx_msg void OnDeltaposSpinupspeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The laser path dialog: a frame with one tab control.
class TOOLROUTE_API CDlgLaserPath : public CDialog {
    DECLARE_DYNAMIC(CDlgLaserPath)
public:
    explicit CDlgLaserPath(CWnd* pParent = nullptr);
};
