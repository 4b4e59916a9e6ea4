// The device configuration page of the station's sheet: two read-only property grids side by side (the
// connected controller's identity, status and network data on the left; its settings record with the
// station's work parameters on the right), and below them the device settings files of "EDevices", of
// which the chosen one is sent to the controller after a confirmation.
//
// Settings files are found breadth first: files matching "*.nst" in EDevices, then in every sub-folder
// whose own name matches "*.nst". The list shows bare names (sorted); each entry keeps the index of its
// file, and a file is loaded from where it was found, by its name relative to EDevices, so an entry from
// a sub-folder never loads a different file of the same bare name. A file that does not load completely
// is refused with a message and never sent.
//
// The grids change only when the tray dialog posts update code 209 (new settings taken, or a conversion
// starting); code 201 (connected) only refreshes the page's copy of the controller record.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "config/configdeviceset.h"
#include "netcncdriver/cncprofile.h"
#include "winport.h"

#include <utility>

class CNetCNConnector;

// The grid class of the page's two grids: the feature pack's grid, with no behaviour of its own.
class CMyPropertyGridCtrl : public CMFCPropertyGridCtrl {};

// A growable array with an in-place quick sort (not stable: equal elements may change places).
template <class TYPE, class ARG_TYPE = const TYPE&> class CQArray : public CArray<TYPE, ARG_TYPE> {
public:
    BOOL QuickSort(BOOL ascending = TRUE) {
        const int count = (int)this->GetSize();
        if (count >= 2)
            SortRange(0, count - 1, ascending);
        return TRUE;
    }

private:
    // Hoare partition around the middle element; both halves are sorted again while they hold two or more.
    void SortRange(int low, int high, BOOL ascending) {
        const TYPE pivot = this->GetAt((low + high) / 2);
        int i = low, j = high;
        do {
            if (ascending) {
                while (this->GetAt(i) < pivot)
                    ++i;
                while (this->GetAt(j) > pivot)
                    --j;
            } else {
                while (this->GetAt(i) > pivot)
                    ++i;
                while (this->GetAt(j) < pivot)
                    --j;
            }
            if (i <= j) {
                if (i != j)
                    std::swap(this->ElementAt(i), this->ElementAt(j));
                ++i;
                --j;
            }
        } while (i <= j);
        if (low < j)
            SortRange(low, j, ascending);
        if (i < high)
            SortRange(i, high, ascending);
    }
};

// Control and resource ids of the page.
inline constexpr UINT IDD_DEVICE_CONFIG = 133;
inline constexpr UINT IDS_DEVICE_CONFIG_CAPTION = 104;
inline constexpr UINT IDS_CONFIRM_SEND_SETTINGS = 132;
inline constexpr UINT IDS_YES = 121;
inline constexpr UINT IDS_NO = 122;
inline constexpr int IDC_DEVICE_INFO_LABEL = 1051;
inline constexpr int IDC_JOB_PARAMS_LABEL = 1052;
inline constexpr int IDC_DEVICE_INFO_FRAME = 1006;
inline constexpr int IDC_JOB_PARAMS_FRAME = 1007;
inline constexpr int IDC_SELECT_MODEL = 1087;
inline constexpr int IDC_MODEL_LIST = 1086;
inline constexpr int IDC_SEND_CONFIGURATION = 1085;

// Registers the page's dialog template and strings in English (english set) or Chinese.
void RegisterDeviceConfigResources(BOOL english);

// The settings files (*.nst, not empty) in the folder of path join files when the filter names their
// extension (or holds "*.*"); the extension is compared upper-case or lower-case as upperExtension says.
// Sub-folders join folders as "<folder>\<name>\*.*". 0 when the folder holds no *.nst entry, else 1.
int ScanSettingsFolder(CString path, const CString& filter, BOOL upperExtension, CStringArray& folders,
                       CStringArray& files);
// Indices into files, newest file first; files whose time cannot be read are left out.
void SortSettingsFilesByTime(const CStringArray& files, CDWordArray& order);
// The settings name of a listed file: its path after folder (the EDevices folder the scan started from),
// without the extension; empty when the path does not lie below folder or has no extension.
CString SettingsNameFromPath(CString path, const CString& folder);
// The settings name of a model list entry whose item data is its index into files; empty for an entry or
// an index out of range.
CString SettingsNameOfListEntry(const CComboBox& list, const CStringArray& files, const CString& folder,
                                int listIndex);

class CDeviceConfigDlg : public CXPropertyPage, public CRSLayout {
public:
    // The page works with the main connector unless given another one.
    explicit CDeviceConfigDlg(CNetCNConnector* connector = nullptr);

    void InitDeviceInfoGrid();
    void ClearDeviceInfoValues();
    void UpdateDeviceInfoGrid();
    void InitJobParamGrid();
    void InitMovingOptions();
    void UpdateJobParamGrid();

    // Fills m_arrFiles with the settings files below folder; the flag is not used.
    int ListFiles(CString folder, CString pattern, BOOL flag);
    // 0 when nothing in the folder matches "*.nst", else 1.
    int ScanFolder(CString path, CString pattern, BOOL flag);
    // Indices into m_arrFiles, newest file first; files whose time cannot be read are left out.
    void SortFilesByTime(CDWordArray& order);
    // The settings name (relative to EDevices, without ".nst") of an entry of the list; empty when none.
    CString SettingsNameOf(int listIndex);

    CStringArray m_arrFolders;
    CStringArray m_arrFiles;
    CNC_PROFILE m_curProfile;
    CMyPropertyGridCtrl m_wndDeviceInfo;
    CMyPropertyGridCtrl m_wndJobParams;
    BOOL m_bSelectModel = FALSE;
    // The configuration last sent, until its outcome is in (0: none waits), and the name it was chosen by.
    DWORD m_sentConfigId = 0;
    CString m_sentConfigName;
    void CheckSentConfiguration();
    CComboBox m_cbModel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    CWnd* GetLayoutWnd() override { return this; }

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSelectModel();
    afx_msg void OnSelChangeModel();
    afx_msg void OnSendConfiguration();
    afx_msg LRESULT OnLogText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateGrid(CMyPropertyGridCtrl& grid, CWnd& frame);
    BOOL IsEnglish() const;

    CNetCNConnector* m_connector;
    CStatic m_frameDeviceInfo;
    CStatic m_frameJobParams;
    CString m_strFolder; // "<program folder>EDevices\"
};
