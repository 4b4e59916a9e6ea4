// Owner-drawn colour controls: the colour combo boxes (line samples and filled swatches), the colour
// list boxes bound to the design palette (system parameter block 17) in two sizes, the tool colour list,
// and the colour hint lists. Each item carries its colour as item data; the item text is "A" except where
// a list shows its text (tool list, hint lists).
#pragma once

#include "colormanage.h"
#include "sharedui_api.h"
#include "winport.h"

// Colour combo box whose items are 2-pixel lines of their colour on a background colour.
class SHAREDUI_API CCMBColorSlct : public CComboBox {
    DECLARE_DYNAMIC(CCMBColorSlct)
public:
    void SetBackColor(COLORREF color) { m_crBack = color; }
    // Empties the box and adds one item per colour: 16 colours, or count of them.
    void SetInitData(const COLORREF* colors);
    void SetInitData(int count, const COLORREF* colors);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    COLORREF m_crBack = RGB(255, 255, 255);
    DECLARE_MESSAGE_MAP()
};

// Colour combo box whose items are filled swatches.
class SHAREDUI_API CCMBBrushColor : public CComboBox {
    DECLARE_DYNAMIC(CCMBBrushColor)
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    DECLARE_MESSAGE_MAP()
};

// The system parameter block that holds the design palette (tagDesignPalette).
inline constexpr int DESIGN_PALETTE_BLOCK = 17;

// List box of the design palette's colours, 18 x 18 swatches; the item index is the colour index.
class SHAREDUI_API CColorListBox : public CListBox {
    DECLARE_DYNCREATE(CColorListBox)
public:
    // Rereads block 17, refills the list and selects the current colour. The count is held within
    // 0 .. 256; a current index outside the list selects nothing.
    void ResetColorList();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    tagDesignPalette m_palette{};

protected:
    DECLARE_MESSAGE_MAP()
};

// The same list with 32 x 32 swatches and a black frame around the selected one.
class SHAREDUI_API CBigColorListBox : public CColorListBox {
    DECLARE_DYNCREATE(CBigColorListBox)
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    DECLARE_MESSAGE_MAP()
};

// The tool colour list: each of up to TOOL_COLOR_ITEMS items shows its text and a line of its tool's
// colour and pen style, filled by the owner into the two tables. Items beyond the tables show their text
// only.
inline constexpr int TOOL_COLOR_ITEMS = 8;
inline constexpr UINT IDS_TOOLCOLOR_NULLPEN = 40120;

class SHAREDUI_API CToolColorListBox : public CListBox {
    DECLARE_DYNCREATE(CToolColorListBox)
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    COLORREF m_crColor[TOOL_COLOR_ITEMS]{};
    int m_nPenStyle[TOOL_COLOR_ITEMS]{};

protected:
    DECLARE_MESSAGE_MAP()
};

// A list of colour squares, each followed by its hint text.
class SHAREDUI_API CColorHintListBox : public CListBox {
    DECLARE_DYNCREATE(CColorHintListBox)
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    DECLARE_MESSAGE_MAP()
};

// The hint list with a check box before each item.
class SHAREDUI_API CColorHintCheckListBox : public CCheckListBox {
    DECLARE_DYNCREATE(CColorHintCheckListBox)
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    DWORD m_dwUser1 = 0; // for the owner's use
    DWORD m_dwUser2 = 0; // for the owner's use

protected:
    DECLARE_MESSAGE_MAP()
};
