// The device settings manager: a dialog that lists the device settings files of "EDevices" (and of its
// sub-folders named "*.nst") by model name, loads the chosen one into g_ConfigDeviceSet and edits it in
// five tabbed pages. "Save" checks every page first and then stores each page, which writes the settings
// file of the chosen model; a page that refuses a value keeps the dialog open with nothing stored. A file
// that cannot be read whole (a short, damaged one) is refused with a message: the previous model stays
// chosen with its record, so Save never writes one model's record into another's file. Choosing another
// model while the pages hold unsaved edits asks first.
// "Cancel" and Escape close it without storing.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpagesheet.h"
#include "config/devicesettingpages.h"
#include "winport.h"

class CDeviceConfigManagerDlg : public CDialog, public CRSLayout {
public:
    explicit CDeviceConfigManagerDlg(CWnd* pParent = nullptr);

    // Fills m_arrFiles with the settings files below folder (see the page of the device configuration).
    int ListFiles(CString folder, CString filter, BOOL recursive);
    int ScanFolder(CString path, CString filter);
    // Indices into m_arrFiles, newest file first; files whose time cannot be read are left out.
    void SortFilesByTime(CDWordArray& order);
    // The settings name (relative to EDevices, without ".nst") of an entry of the list; empty when none.
    CString SettingsNameOf(int listIndex);
    // The five pages in tab order: axis, limit, motor, home, speed.
    CDeviceSettingPage* GetSettingPage(int index) const;

    CComboBox m_cbModels;
    CStringArray m_arrFolders;
    CStringArray m_arrFiles;
    CXPropertySheet m_sheet;
    HICON m_hIcon = nullptr;

    static constexpr int kPages = 5;
    static constexpr UINT_PTR kReloadTimer = 1;
    static constexpr UINT kReloadDelayMs = 100;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* GetLayoutWnd() override { return this; }

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSelChangeModel();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSave();
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    void PostReload();
    // The message that a model's settings file could not be read whole.
    void ReportUnreadable(int listIndex);

    CDeviceSettingPage* m_pages[kPages] = {};
    CString m_strFolder; // "<program folder>EDevices\"
    int m_nLoaded = -1;  // the list entry whose file the store holds; -1 none
};
