// The five pages of a text output file type (G-code or HPGL): file type, units, coordinates, the texts at
// the head and the end of the file, and where the file goes. The output device page puts a record's
// values into the pages before the sheet runs and takes them back after OK; the pages only show and edit
// them. A page reads its controls on OK only when it has a window, so a page the user never opened gives
// back exactly what it was given.
//
// Texts are cut, when read from the controls, to what the record's fields hold (the field size less the
// terminator), never inside a double-byte character.
#pragma once

#include "pathpageids.h"
#include "toolroute_api.h"
#include "winport.h"

// Room of the record's text fields, terminator included.
inline constexpr int FILEOUT_TEXT_FIELD = 128;
inline constexpr int FILEOUT_EXT_FIELD = 12;
inline constexpr int FILEOUT_NAME_FIELD = 64;

// The text cut to at most field - 1 bytes, ending before a lead byte whose trail byte would not fit.
TOOLROUTE_API CString CutToField(const CString& text, int field);

class TOOLROUTE_API CPageFileOutStyle : public CPropertyPage {
    DECLARE_DYNCREATE(CPageFileOutStyle)
public:
    CPageFileOutStyle();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_nFileType = 0; // 0 G-code, 1 HPGL with Z, 2 HPGL
};

class TOOLROUTE_API CPageFileOutUnit : public CPropertyPage {
    DECLARE_DYNCREATE(CPageFileOutUnit)
public:
    CPageFileOutUnit();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_nHPGLUnits = 1016; // HPGL units per inch
    int m_nInch = 0;
    int m_nDecimals = 0; // not below 0 by the spin

protected:
    afx_msg void OnDeltaposDecimals(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageFileOutCorSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageFileOutCorSet)
public:
    CPageFileOutCorSet();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_bCoordCheck = 0;
    int m_nCoordChoice = 0;
    int m_nZSign = 0;
};

class TOOLROUTE_API CPageFileOutHeadTail : public CPropertyPage {
    DECLARE_DYNCREATE(CPageFileOutHeadTail)
public:
    CPageFileOutHeadTail();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CString m_strHead; // written at the head of the file
    CString m_strTail; // written at its end
};

class TOOLROUTE_API CPageFileOutFinish : public CPropertyPage {
    DECLARE_DYNCREATE(CPageFileOutFinish)
public:
    CPageFileOutFinish();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CString m_strExt;     // file extension
    CString m_strFolder;  // where the file is written
    CString m_strProgram; // program started on the file
    CString m_strName;    // name of the setting

protected:
    afx_msg void OnBrowseFolder();
    afx_msg void OnBrowseProgram();
    DECLARE_MESSAGE_MAP()
};
