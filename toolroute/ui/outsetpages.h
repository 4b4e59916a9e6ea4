// The pages of the output sheet (scope, parameters, start position, target device, tools) and their
// blocks of the output settings file "laseroutset.cfg".
//
// The file is five blocks, little-endian, no header, in the order scope, parameters, start position,
// copies (pagecopyadjustdist.h), device. The owner opens it, lets each page read its block with LoadPara,
// runs the sheet and after OK seeks to the start and lets each page write its block with SavePara. A
// block that cannot be read whole leaves its page's defaults.
#pragma once

#include "outsetids.h"
#include "textfilecfg.h"
#include "toolpara.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr LPCTSTR OUTSET_FILE = "laseroutset.cfg";
inline constexpr LPCTSTR OUTFILETYPE_FILE = "outfiletype.cfg";
inline constexpr int OUTSET_MAX_BKPATHS = 10;
inline constexpr int OUTSET_BKPATH_BYTES = 128;
inline constexpr int OUTSET_MAX_NAME = 8; // characters before ".dat" of a controller data file

#pragma pack(push, 1)
struct tagOUTSCOPEBLOCK {
    int32_t nScope;   // offset 0
    int32_t bOption1; // offset 4
    int32_t bOption2; // offset 8
    int32_t bOption3; // offset 12
    float fLength;    // mm, offset 16
};
struct tagOUTPARABLOCK {
    float fUpSpeed; // mm/s, offset 0
    float fFocus;   // mm, 0 with auto focus off, offset 4
};
struct tagOUTPOSBLOCK {
    int32_t bOptionA; // offset 0
    int32_t nChoiceA; // offset 4
    int32_t bOptionB; // offset 8
    int32_t nChoiceB; // offset 12
};
// Head of the device block; nBkPaths folder names of OUTSET_BKPATH_BYTES follow.
struct tagOUTDEVICEHEAD {
    int32_t bStdTextOut; // offset 0
    int32_t nTypeIndex;  // offset 4
    int32_t nBkPaths;    // at most OUTSET_MAX_BKPATHS, offset 8
    int32_t nBkSlct;     // offset 12
};
// The fields of a standard text type record as the output device page edits them; the same 552 bytes
// as tagTEXTFILECFGTYPE.
struct tagTEXTFILEOUTSET {
    int32_t nType;        // 0 G-code, 1 HPGL with Z, 2 HPGL, offset 0
    int32_t nCoordChoice; // offset 4
    int32_t nCoordCheck;  // offset 8
    int32_t nZSign;       // offset 12
    int32_t nInch;        // offset 16
    int32_t nHPGLUnits;   // offset 20
    char szHead[128];     // offset 24
    char szTail[128];     // offset 152
    char szExt[12];       // offset 280
    char szFolder[128];   // offset 292
    char szProgram[128];  // offset 420
    int32_t nDecimals;    // offset 548
};
#pragma pack(pop)
static_assert(sizeof(tagOUTSCOPEBLOCK) == 20 && offsetof(tagOUTSCOPEBLOCK, fLength) == 16);
static_assert(sizeof(tagOUTPARABLOCK) == 8 && offsetof(tagOUTPARABLOCK, fFocus) == 4);
static_assert(sizeof(tagOUTPOSBLOCK) == 16 && offsetof(tagOUTPOSBLOCK, nChoiceB) == 12);
static_assert(sizeof(tagOUTDEVICEHEAD) == 16 && offsetof(tagOUTDEVICEHEAD, nBkSlct) == 12);
static_assert(sizeof(tagTEXTFILEOUTSET) == 552 && sizeof(tagTEXTFILEOUTSET) == sizeof(tagTEXTFILECFGTYPE));
static_assert(offsetof(tagTEXTFILEOUTSET, szHead) == 24 && offsetof(tagTEXTFILEOUTSET, szTail) == 152);
static_assert(offsetof(tagTEXTFILEOUTSET, szExt) == 280 && offsetof(tagTEXTFILEOUTSET, szFolder) == 292);
static_assert(offsetof(tagTEXTFILEOUTSET, szProgram) == 420 && offsetof(tagTEXTFILEOUTSET, nDecimals) == 548);

// Reads size bytes at the file's position into buffer; false (buffer untouched) when fewer are there.
TOOLROUTE_API bool ReadWholeBlock(CFile& file, void* buffer, UINT size);

class TOOLROUTE_API CPageOutScope : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageOutScope)
public:
    CPageOutScope();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void SavePara(CFile& file);
    // A stored scope choice above 0 is read as 0.
    void LoadPara(CFile& file);
    // The layer list becomes the numbers joined by ",".
    void SetInitLayerinfo(CWordArray& layers);

    int m_nScope = 0; // 0 all elements, 1 the selected ones
    CString m_strLayers;
    int m_bOption1 = 0;
    int m_bOption2 = 0;
    int m_bOption3 = 0;
    float m_fLength = 0; // mm, used with option 3
    CEditMetric m_editLength;
};

class TOOLROUTE_API CPageOutParaSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageOutParaSet)
public:
    CPageOutParaSet();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The focus distance is stored as 0 with auto focus off.
    void SavePara(CFile& file);
    // The focus distance is read as its absolute value; auto focus is on when it is above 0.00001.
    void LoadPara(CFile& file);

    float m_fUpSpeed = 30.0f; // mm/s
    float m_fFocus = 0;       // mm
    int m_bAutoFocus = 0;
    CEditSpeed m_editSpeed;
    CEditMetric m_editFocus;

protected:
    afx_msg void OnAutoFocus();
    afx_msg void OnDeltaposUpSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageOutPosSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageOutPosSet)
public:
    CPageOutPosSet();
    void DoDataExchange(CDataExchange* pDX) override;
    void SavePara(CFile& file);
    void LoadPara(CFile& file);

    int m_bOptionA = 0;
    int m_nChoiceA = 0;
    int m_bOptionB = 0;
    int m_nChoiceB = 0;
};

class TOOLROUTE_API CPageOutDevice : public CPropertyPage {
    DECLARE_DYNCREATE(CPageOutDevice)
public:
    CPageOutDevice();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    // Backup folders: at most OUTSET_MAX_BKPATHS stored, each cut to 127 bytes.
    void SavePara(CFile& file);
    // Standard text output is off for a negative type index or a laser job.
    void LoadPara(CFile& file);
    // 1 when standard text output is on or the controller data file name has at most 8 characters before
    // ".dat" (the name is left without its folder); else message 51001 and 0.
    int VerifyData();
    // 1 and the chosen backup folder when backup is on and a folder is chosen; else 0.
    int GetBkPath(CString& path);
    // The standard text type record as the path manager takes it.
    tagTEXTFILECFGTYPE GetTextCfg() const;

    int m_nOutKind = 1; // 1 a laser job, 0 a router job
    CString m_strFileName;
    int m_bSendOption = 0;
    int m_bStdTextOut = 0;
    int m_bBackup = 0;
    CString m_strDevice;  // chosen on OK
    int m_nDeviceKind = 0; // 0 none
    int m_nTypeIndex = -1;
    tagTEXTFILEOUTSET m_TextSet{};
    CString m_strTypeName;
    CStringArray m_BkPaths;
    int m_nBkSlct = -1;

protected:
    CString TypeFileName() const;
    // Reads record index of the type file into the settings; false when there is none.
    bool ReadTypeRecord(int index);
    // The file name up to its first "." and the extension of the current output.
    void Resuffix();
    void SelectNamePart();
    void ShowTypeControls();
    afx_msg void OnBrowse();
    afx_msg void OnTypeSettings();
    afx_msg void OnStdTextOut();
    afx_msg void OnTypeChange();
    afx_msg void OnNothing();
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageOutToolSlct : public CPropertyPage {
    DECLARE_DYNCREATE(CPageOutToolSlct)
public:
    CPageOutToolSlct();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void AddToolParas(const std::vector<tagTOOLPARA>& tools);
    // A single tool is chosen by itself; 1 when any tool is chosen, else message 51035 and 0.
    int VerifyData();
    // Copies of the chosen tools in list order.
    void GetSlctTools(std::vector<tagTOOLPARA>& tools) const;
    static bool IsChosen(const tagTOOLPARA& tool);
    static void SetChosen(tagTOOLPARA& tool, bool chosen);

    std::vector<tagTOOLPARA> m_Tools;
    CListCtrl m_list;

protected:
    afx_msg void OnToolLibrary();
    DECLARE_MESSAGE_MAP()
};
