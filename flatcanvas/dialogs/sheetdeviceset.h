// The device setting sheets: the pages of a USB controller (CSheetDeviceSet, files *.set) or of a
// network controller (CSheetNetDeviceSet, files *.nst), with the sheet's Apply button turned into Load
// and a Save button beside it. The opener adds the pages; the page order is the file's:
//
//   CSheetDeviceSet, laser form:       attributes, speed record 1, speed record 2, more settings
//   CSheetDeviceSet, slotting form:    attributes, speed record 1, slotting settings
//   CSheetNetDeviceSet, laser form:    base attributes, speed record 1, speed record 2, laser sweep table
//   CSheetNetDeviceSet, slotting form: base attributes, speed record 1, slotting settings
//
// The files are the raw records back to back, no header: a .set file is tagDEVICESETFILE (992 bytes), a
// .nst file is the controller's tagNETDEVICESETTINGS (272 bytes, which the station reads too). In the
// laser form the 16-bit value at byte 106 of the network device record belongs to the sweep page.
//
// Loading reads the whole file first: a file that cannot be opened or is shorter than its layout changes
// no page and shows why; bytes beyond the layout are ignored. The sheet keeps the records it last loaded
// (before any load, the records its pages were given) and saving starts from them: each page writes only
// its own fields, so every byte that no page edits, or that the user left alone, is written as it was
// read. The slotting form of the .set file repeats speed record 1 in place of record 2. A page that
// refuses a value (out of its field's range, or a speed record that breaks its rules) stops the save
// before the file is made and shows its message.
// Pages the sheet does not have, or that are not of the class their place asks for, are skipped.
#pragma once

#include "devicepara.h"
#include "flatcanvas_api.h"
#include "flatcanvasres_ids.h"
#include "netdevicepara.h"
#include "winport.h"

#include <cstddef>

// Command ids of the Load button (the sheet's Apply button renamed) and of the added Save button.
#define IDC_SHEET_LOAD_CFG 12322
#define IDC_SHEET_SAVE_CFG 12323

// A device setting file (*.set), 992 bytes.
struct tagDEVICESETFILE {
    tagDEVICEPARA device; // offset 0
    tagSPEEDPARA speed1;  // offset 304
    tagSPEEDPARA speed2;  // offset 648; in the slotting form a copy of speed record 1
};
static_assert(sizeof(tagDEVICESETFILE) == 992);
static_assert(offsetof(tagDEVICESETFILE, speed1) == 304 && offsetof(tagDEVICESETFILE, speed2) == 648);
// The 16-bit value of the network device record that the laser sweep page owns.
inline constexpr size_t NET_DEVICE_SWEEP_PWM_OFFSET = 106;

class FLATCANVAS_API CSheetDeviceSet : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetDeviceSet)
public:
    explicit CSheetDeviceSet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetDeviceSet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetDeviceSet() override;

    // Moves OK, Cancel and Apply one button to the left, turns Apply (when the sheet shows one) into the
    // Load button and puts the Save button where the last of them was. Returns the base's result.
    BOOL OnInitDialog() override;

    // Keeps a file's records, hands them to the pages and shows them; the pages write their fields into
    // file (FALSE, with the page's message, when a page refuses its values).
    void SetPagesData(tagDEVICESETFILE& file);
    BOOL GetPagesData(tagDEVICESETFILE& file);

    CButton m_btnSave;
    tagDEVICESETFILE m_file{}; // the records saving starts from

protected:
    afx_msg void OnPathLoadCfg();
    afx_msg void OnPathSaveCfg();
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CSheetNetDeviceSet : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetNetDeviceSet)
public:
    explicit CSheetNetDeviceSet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetNetDeviceSet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetNetDeviceSet() override;

    // Moves OK, Cancel and Apply one button to the left, turns Apply (when the sheet shows one) into the
    // Load button and puts the Save button where the last of them was. Returns the base's result.
    BOOL OnInitDialog() override;

    // As for CSheetDeviceSet.
    void SetPagesData(tagNETDEVICESETTINGS& file);
    BOOL GetPagesData(tagNETDEVICESETTINGS& file);

    CButton m_btnSave;
    tagNETDEVICESETTINGS m_file{}; // the records saving starts from

protected:
    afx_msg void OnPathLoadCfg();
    afx_msg void OnPathSaveCfg();
    DECLARE_MESSAGE_MAP()
};
