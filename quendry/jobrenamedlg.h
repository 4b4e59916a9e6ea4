// The dialog that names a job on the controller before it is sent: it shows the local job file and
// proposes the file's own name, which the user may change. The controller keeps 8.3 names, counted in
// bytes of the code page (a Chinese character counts two).
#pragma once

#include "winport.h"

// The file name part of a local path: trimmed, '/' taken as '\', the text after the last '\', or when there
// is none after the last ':' (a drive). A '\' that is the second byte of a double-byte character is part
// of that character, not a separator.
CString DeviceJobNameFromPath(const CString& localPath);

// True when name is a file name the controller takes: not empty, no character that names a folder,
// drive or stream or that file names cannot hold (\ / : * ? " < > | and control characters), its first
// '.' at byte 8 at the latest, and at most 3 bytes after that '.' (at most 3 bytes in all without one).
bool IsDeviceJobName(const CString& name);

class CJobRenameDlg : public CDialog {
public:
    CJobRenameDlg(CWnd* pParent, const CString& localPath);

    CString GetDeviceName() const { return m_deviceName; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_localPath;  // edit box 1072
    CString m_deviceName; // edit box 1073
};
