// The base of the parameter dialogs of the path kinds that are edited in a dialog of their own. It keeps
// the layer number and priority every path has, the path's name (the text of the configuration combo),
// the kind's default record in the dialog-parameter file and a record file of named configurations that
// the user saves, overwrites and recalls. The concrete dialog names the size of its parameter record and
// writes and reads it field by field; the base does all file handling.
//
// A named configuration is one record of the kind's record file: int32 index, a NUL-padded 64-byte name
// (at most 63 characters of the combo text) and the parameter record as WritePara writes it.
#pragma once

#include "pathdlgids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

class CFileRecPara;

// Appends the names of a record file's records to the combo in file order, each with its record index as
// item data; a file that does not exist adds nothing.
TOOLROUTE_API void FillRecordNames(CComboBox& combo, CFileRecPara& rec);
TOOLROUTE_API void FillRecordNames(CListBox& list, CFileRecPara& rec);
// A record name from a text: zeroed, at most 63 bytes cut at a character boundary, then a terminating zero.
TOOLROUTE_API void MakeRecordName(const CString& text, char (&name)[64]);
// Whether the open record file still holds record index under the name a list showed it with. A list
// entry names its record by index and name: another program may delete or rename it, and a record added
// later may take a free index, so the index alone could name another record. Leaves file anywhere.
TOOLROUTE_API BOOL IsRecordListed(CFileRecPara& rec, CFile& file, int index, const CString& name);

class TOOLROUTE_API CDlgBaseRoutemath : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgBaseRoutemath)
public:
    explicit CDlgBaseRoutemath(CWnd* pParent = nullptr);
    CDlgBaseRoutemath(UINT nIDTemplate, CWnd* pParent);

    CComboBox m_comboConfig;      // 20148: edit text = path name, list = saved configurations
    int m_nLayer = 0;             // never below 0
    int m_nPriority = 0;          // never below 0; part of every kind's record
    CString m_strCfgFile;         // bare name of the kind's record file
    CString m_strPathName;        // the caller's path name, in before and out after the run
    int m_nReplace = 0;           // 0 after OK, 1 after Replace
    int m_nCurConfig = -1;        // combo position that "change configuration" overwrites; -1 until one
                                  // is chosen in the list
    unsigned m_nRecordId = 0;     // the kind's record in the dialog-parameter file

    // Reads the kind's defaults from the dialog-parameter file when they were stored; 1 then, else 0.
    int LoadDlgPara(unsigned id);
    // Stores the shown parameters as the kind's defaults.
    void SaveDlgPara(unsigned id);

    virtual WORD GetDlgParaSize();
    virtual void WritePara(CFile& file);
    virtual int ReadPara(CFile& file);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Sets up the kind's record file: its full path and the record length.
    void SetupConfig(CFileRecPara& rec);
    // The combo's text as a zeroed 64-byte name (at most 63 characters, cut at a character boundary).
    void ConfigName(char (&name)[64]);
    // Writes the named configuration at the file's position and closes the file, which saves it; FALSE
    // when a step failed.
    [[nodiscard]] BOOL WriteConfig(CFile& file, int index);

    afx_msg void OnDeltaposPriority(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposLayer(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBttnReplace();
    afx_msg void OnBttnTemplate();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnSaveNewConfig();
    afx_msg void OnChangeConfig();
    afx_msg void OnSelchangeConfig();
    DECLARE_MESSAGE_MAP()
};
