// The path template list: named parameter sets of one path kind, kept in the kind's template file. The
// opener gives the template path (whose values are stored, or replaced by the template picked) and the
// template name (the name new and overwritten templates get); after OK the path holds the picked
// template and the name is that template's.
//
// Template file: the record file named after the kind's defaults file with "tpl" for its extension, in
// the user's record folder, payload 1024 bytes. Each record: int32 index, 64-byte NUL-padded name, then
// the path's design block (SaveDesignToFile, version 100) zero-filled to the payload length. A kind whose
// defaults file name has no "." has no template file: the list stays empty and nothing is stored.
// A template file that cannot be read as one (its header damaged) is not lost and does not block new
// templates: storing a new one copies it to "<file>.damaged" (or "<file>.damaged2", ...), tells the user,
// and starts a new file with the new template.
#pragma once

#include "routerdlgids.h"
#include "toolroute_api.h"
#include "winport.h"

#include <vector>

class CBasePath;
class CFileRecPara;

// Payload bytes of a template record: the largest design block a template holds.
inline constexpr int PATH_TMPL_RECORD_LENGTH = 1024;
// The version given to the design block of a template.
inline constexpr int PATH_TMPL_DESIGN_VERSION = 100;

// The template file's bare name for a defaults file name: everything after the last "." becomes "tpl";
// empty when the name has no ".".
TOOLROUTE_API CString PathTemplateFileName(const CString& initFileName);

class TOOLROUTE_API CDlgPathTmplList : public CDialog {
    DECLARE_DYNAMIC(CDlgPathTmplList)
public:
    explicit CDlgPathTmplList(CWnd* pParent = nullptr);

    CListBox m_listTmpl;              // 20196: template names, each with its record index as item data
    CBasePath* m_pTmplPath = nullptr; // not owned
    CString m_strTmplName;            // in: the name to store under; out: the name of the template picked

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Names the template file of the path and opens it; FALSE when the kind has none.
    BOOL SetupTemplates(CFileRecPara& rec, CFile& file);
    // The same for the selected entry, giving its position and record index; FALSE when none is selected.
    BOOL SetupSelected(CFileRecPara& rec, CFile& file, int& at, int& index);
    // The record's head (without its index) and the path's design block, zero-filled to the payload;
    // FALSE when the block does not fit, so nothing is written.
    BOOL BuildTemplate(std::vector<BYTE>& record);
    // Writes the record with its index at the file's position and closes the file; FALSE when it failed.
    [[nodiscard]] BOOL WriteTemplate(CFile& file, std::vector<BYTE>& record, int index);
    afx_msg void OnSaveNew();
    afx_msg void OnOverwrite();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()
};
