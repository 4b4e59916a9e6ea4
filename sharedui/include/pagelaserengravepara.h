// The sweep preparation table of USB laser controllers ("lasersweepprepara.cfg", see
// lasersweepprepara.h) and the property page that edits it.
//
// The table stays sorted by laser speed: an entry whose speed lies within LASER_SWEEP_SPEED_TOLERANCE of
// an existing one replaces it, any other goes before the first entry of a larger speed. Reading stops at
// the stored count or at the first incomplete entry, whichever comes first; file errors end a read or a
// write silently, keeping what was read.
#pragma once

#include "lasersweepprepara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#define IDD_LASER_ENGRAVE_PARA 1238
#define IDC_SWEEP_LIST 1345
#define IDC_SWEEP_SPEED 1346
#define IDC_SWEEP_SPEED_SPIN 1347
#define IDC_SWEEP_ADD 1228
#define IDC_SWEEP_CHANGE 1229
#define IDC_SWEEP_DELETE 1349
#define IDC_SWEEP_LEAD 29012
#define IDC_SWEEP_LEAD_SPIN 29013
#define IDC_SWEEP_LAG 29021
#define IDC_SWEEP_LAG_SPIN 29022
#define IDC_SWEEP_BACKLASH 29023
#define IDC_SWEEP_YSPEED 29024

// The message the page sends the active view after it saved the table.
#define WM_LASER_SWEEP_PREPARA_CHANGED 0x49B

inline constexpr double LASER_SWEEP_SPEED_TOLERANCE = 0.00001;

using CLaserSweepParaArray = CArray<tagLASERSWEEPPARASET, tagLASERSWEEPPARASET&>;

// The full path of the table file (created as 8192 zero bytes when missing).
SHAREDUI_API CString GetLaserSweepParaFileName();
// Appends the file's entries to the array; returns the number read (0 when the file cannot be opened).
SHAREDUI_API int ReadLaserSweepPara(const CString& path, CLaserSweepParaArray& entries);
// Writes the count and the entries in place of an existing file; FALSE, the old file kept as it was, on a
// file error.
SHAREDUI_API BOOL WriteLaserSweepPara(const CString& path, const CLaserSweepParaArray& entries);
// Adds an entry in its sorted place (replacing one of the same speed); returns its index.
SHAREDUI_API int AddLaserSweepPara(CLaserSweepParaArray& entries, const tagLASERSWEEPPARASET& entry);
// Saves what a page changed in its copy of the table, for a file another program (a second copy of the
// designer) may change while the page is open: under the lock of the file's folder (winport::FolderLock)
// the file is read; when it still holds `seen` (the table as the page last read or wrote it) `entries` is
// written whole, else the page's changes are made to the file's table: the entries the page took out of
// `seen` (deleted, or changed) are taken out where the file still holds them as they were, and the
// entries the page added (added, or changed to) go in (AddLaserSweepPara). So an entry another program
// stored meanwhile is kept. `entries` and `seen` become the table written. FALSE, the file and both lists
// as they were, when the folder cannot be locked or the save fails.
SHAREDUI_API BOOL SaveLaserSweepChange(const CString& path, CLaserSweepParaArray& seen,
                                       CLaserSweepParaArray& entries);

class SHAREDUI_API CPageLaserEngravePara : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageLaserEngravePara)
public:
    CPageLaserEngravePara();
    void SaveToFile();
    BOOL OnApply() override;

    CListCtrl m_list;           // 1345
    CEditMetric m_editBacklash; // 29023
    CEditSpeed m_editYSpeed;    // 29024
    float m_fYSpeed = 20;
    float m_fLaserSpeed = 100;
    float m_fBacklash = 0.1f;
    float m_fLagTime = 0.1f;
    float m_fLeadTime = 0.1f;
    CLaserSweepParaArray m_entries;
    CLaserSweepParaArray m_seen; // the table as the page last read or wrote the file

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void FillList();
    int SelectedEntry();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAdd();
    afx_msg void OnChange();
    afx_msg void OnDelete();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposLag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposLead(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
