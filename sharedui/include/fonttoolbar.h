// The font choice bar: the font group (the system's Chinese fonts, its Western fonts, or a group of the
// program's own outline fonts), the font name, the character set and the character height and width in
// the user's length unit. Every change goes at once to the active design view; the last choice is kept
// in block 18 of the system parameter file. The lists come from "Font.ini" in the language folder:
// section "CHARSET" (name = Windows character set number), "FONTHEIGHT" (preset sizes, tenths of a mm)
// and "FONT PATH" (folders of "*.vfn" files).
//
// The name list shows a floating preview of the font under the cursor while it is dropped down.
#pragma once

#include "lengthunit.h"
#include "sharedui_api.h"
#include "textbarmessages.h"
#include "textrecords.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Block 18: the last font choice, 52 bytes.
inline constexpr int SYSPARA_FONT_CHOICE_BLOCK = 18;
#pragma pack(push, 1)
struct tagFONTCHOICE {
    int32_t nGroup;              // FONT_GROUP_SYSTEM, or the group's item data (FONT_GROUP_USER), offset 0
    char szName[FONT_NAME_SIZE]; // font name, zero-terminated, offset 4
    int32_t nCharSet;            // character set number, offset 36
    float fHeight;               // character height, mm, offset 40
    float fWidth;                // character width, mm, offset 44
    int32_t nReserved;           // 0, offset 48
};
#pragma pack(pop)
static_assert(sizeof(tagFONTCHOICE) == 52 && offsetof(tagFONTCHOICE, nCharSet) == 36 &&
              offsetof(tagFONTCHOICE, fHeight) == 40 && offsetof(tagFONTCHOICE, fWidth) == 44);

// Group list indexes of the two system groups; user groups follow.
inline constexpr int FONT_GROUP_INDEX_CHINESE = 0;
inline constexpr int FONT_GROUP_INDEX_WESTERN = 1;
// Scripts of the preview's sample.
inline constexpr int FONT_SCRIPT_WESTERN = 1;
inline constexpr int FONT_SCRIPT_CHINESE = 2;
// A typed size is read up to this many characters.
inline constexpr int FONT_SIZE_TEXT_MAX = 17;

// The character set table of "CHARSET", in file order, shared by every font bar of the process and
// filled again whenever one is constructed.
SHAREDUI_API int GetFontCharSetTableSize();
SHAREDUI_API BOOL GetFontCharSetTableEntry(int index, CString& name, int& number);

// The floating sample window: a disabled pop-up of 240 x 80 pixels that draws a sample text in the
// current font, fitted, red on light yellow.
class SHAREDUI_API CShowFontStyleWnd : public CWnd {
    DECLARE_DYNAMIC(CShowFontStyleWnd)
public:
    CShowFontStyleWnd();
    BOOL OwnCreate(CWnd* pOwner);
    // Moves the window to (x, y) (screen), keeping its size, and shows it without activating it.
    void MoveWindow(int x, int y);
    // font: a face name, or a file path for a user font (group index above 1).
    void SetNewFontStyle(const CString& font, int script, int group);
    // By name: for a user group the display name's path.
    void SetNewFontStyle(const CString& name);
    void SetFontNamePathArray(const CStringArray& paths, const CStringArray& names);
    // Draws the sample into rect of dc: the system font at height -512 through the TrueType outlines, or
    // the user font through its outline file; the outlines fitted into rect.
    void DrawFontSample(CDC* dc, const CRect& rect);

    CStringArray m_arrFontName;
    CStringArray m_arrFontPath;
    CString m_strFont;
    int m_nScript;
    int m_nGroup;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CFontListCmbBox : public CComboBox {
    DECLARE_DYNCREATE(CFontListCmbBox)
public:
    CShowFontStyleWnd* m_pShowWnd = nullptr;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CFontToolBar : public CToolBar {
    DECLARE_DYNAMIC(CFontToolBar)
public:
    CFontToolBar();
    // Creates the bar in the frame (child id 32882), loads its buttons and places the five lists;
    // 1, or 0 when creating or loading fails.
    int CreateOwn(CFrameWnd* pFrame);

    void GetCurrFontInfo(FONTSTRUCT& font);
    void SetCurrFontInfo(FONTSTRUCT& font);
    int ChangeCharSet(int charSet);
    void GetCurrFontSize(double& height, double& width);
    void SetCurrFontSize(double height, double width);

    void SetItemRect();
    void SetInitFontGroup();
    void SetInitFontHeight();
    void SetInitFontWidth();
    void SetInitValue();
    void ResetFontWH();
    void ResetCharset();
    void SetFontNameByGroup(int group);
    void SetSystemChineseFontName();
    void SetSystemEnglishFontName();
    void SetInitFontLangID() {}
    void LoadUserDefFontInfo();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CComboBox m_cmbCharSet;
    CComboBox m_cmbFontGroup;
    CFontListCmbBox m_cmbFontName;
    CComboBox m_cmbFontHeight;
    CComboBox m_cmbFontWidth;
    CShowFontStyleWnd m_wndShowFont;
    CFont m_font;
    double m_dSize[2]; // height, width, mm; sent together with FONTATTR_HEIGHT_WIDTH
    CString m_strTemp;
    int m_nWord;
    int m_nAbsSize;
    CStringArray m_arrUserFontGroup;
    CStringArray m_arrUserFontName;
    CStringArray m_arrUserFontPath;
    tagLENGTHUNIT m_unit;
    int m_nCurrCharSet;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSelChangeLangID();
    afx_msg void OnSelchangeCmbfontgroup();
    afx_msg void OnSelchangeCmbfontname();
    afx_msg void OnSelchangeCmbfontheight();
    afx_msg void OnSelchangeCmbfontwidth();
    afx_msg void OnFontNameDropDown();
    afx_msg void OnFontNameCloseUp();
    afx_msg void OnBttnAbsSize();
    afx_msg void OnUpdateBttnAbsSize(CCmdUI* pCmdUI);
    afx_msg void OnBttnSplitText();
    afx_msg void OnBttnDelTextIntersect();
    afx_msg void OnUpdateAlwaysChecked(CCmdUI* pCmdUI);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CString SizeText(double mm) const;
    void TypedSize(bool heightList);
    int GroupIndex() const;
    int32_t GroupWord() const;
};
