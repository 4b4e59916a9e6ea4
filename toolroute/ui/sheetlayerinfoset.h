// The layer attribute sheet: the layer table at the left, three pages with the attributes of the layer
// being edited, Change and Delete buttons, and named templates of a whole table in "layerInfo.tpl" (in the
// language folder). The sheet edits the caller's copy of the table; the caller takes it back after OK. The
// table changes only by Change, so OK is refused (and says so) while the pages hold values they neither
// showed from the table nor stored into it.
#pragma once

#include "layerinfo.h"
#include "modepageids.h"
#include "toolroute_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr int LAYER_TMPL_NAME_BYTES = 64;
inline constexpr int LAYER_TMPL_LAYERS = 16;
inline constexpr const char* LAYER_TMPL_FILE_NAME = "layerInfo.tpl";

// One template of the template file; the file is a plain sequence of them.
#pragma pack(push, 1)
struct tagLAYERTEMPLATE {
    char szName[LAYER_TMPL_NAME_BYTES];     // zero-terminated, offset 0
    int32_t nCount;                         // layers of the table (may exceed LAYER_TMPL_LAYERS), offset 64
    tagLAYERINFO layers[LAYER_TMPL_LAYERS]; // the first min(count, 16); the rest zero, offset 68
};
#pragma pack(pop)
static_assert(sizeof(tagLAYERTEMPLATE) == 580);
static_assert(offsetof(tagLAYERTEMPLATE, nCount) == 64 && offsetof(tagLAYERTEMPLATE, layers) == 68);

// The frequency of a period in microseconds: "%.2fKHz" from 1 kHz up, else "%dHz"; empty below 1.
TOOLROUTE_API CString GetFreqText(int period);
// The text cut to at most maxBytes bytes without splitting a double-byte character.
TOOLROUTE_API CString CutAtCharBoundary(const CString& text, int maxBytes);

class TOOLROUTE_API CPageLayerBaseAttr : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLayerBaseAttr)
public:
    CPageLayerBaseAttr();
    BOOL OnInitDialog() override;
    void SetLayerData(const tagLAYERINFO& layer);
    void GetLayerData(tagLAYERINFO& layer) const;

    int m_nLayer = 0;
    int m_nChoice1 = -1; // list 20205, -1 no selection
    int m_nChoice2 = -1; // list 20206
    int m_nValue = 0;
    CString m_strName;
    bool m_bStoring = false; // Change is reading the page: the number must be one the table keeps

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class TOOLROUTE_API CPageLayerIOCtrl : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLayerIOCtrl)
public:
    CPageLayerIOCtrl();
    void SetLayerData(const tagLAYERINFO& layer);
    void GetLayerData(tagLAYERINFO& layer) const;

    int m_bSwitch[16] = {}; // bit i of the switch word, check box 20209 + i

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class TOOLROUTE_API CPageLayerTimeCtrl : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLayerTimeCtrl)
public:
    CPageLayerTimeCtrl();
    BOOL OnInitDialog() override;
    void SetLayerData(const tagLAYERINFO& layer);
    void GetLayerData(tagLAYERINFO& layer) const;
    // Sets both frequency texts while the page has a window.
    void RefreshFreqTexts();

    int m_nTime = 100;    // 20210
    int m_nPeriod1 = 100; // 20212
    int m_nPercent = 20;  // 20215
    int m_nPeriod2 = 100; // 20217

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Spin(NMHDR* pNMHDR, LRESULT* pResult, int& value, int least, int most);
    afx_msg void OnDeltaposPeriod1(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposPercent(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposTime(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposPeriod2(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CSheetLayerInfoSet : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetLayerInfoSet)
public:
    explicit CSheetLayerInfoSet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetLayerInfoSet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // Width of the column the sheet gains at its left.
    static constexpr int LEFT_COLUMN = 160;
    static constexpr int TAB_GROWTH = 120;

    void AddPages();
    BOOL OnInitDialog() override;
    // The full path of the template file.
    static CString TemplateFileName();

    CArray<tagLAYERINFO, tagLAYERINFO&> m_arLayerInfo;
    CPageLayerBaseAttr m_pageBase;
    CPageLayerIOCtrl m_pageIO;
    CPageLayerTimeCtrl m_pageTime;
    CComboBox m_comboTmpl;
    CListBox m_listLayer;
    CButton m_bttnTmpl;
    CButton m_bttnDel;

protected:
    void AddInitTmplName();
    void FillLayerList();
    static CString LayerLine(const tagLAYERINFO& layer);
    afx_msg void OnSelChangelayerList();
    afx_msg void OnSelchangeTmplName();
    afx_msg void OnBttnChange();
    afx_msg void OnBttnTmpl();
    afx_msg void OnBttnDel();
    afx_msg void OnLayerOK();
    DECLARE_MESSAGE_MAP()

private:
    // The pages' values as a record.
    tagLAYERINFO PagesLayer() const;
    tagLAYERINFO m_Shown{}; // the pages' values when they last showed (or stored) a layer
};
