// The three pages of the light-guide-plate wizard (light sources, base pattern, arrangement) and their
// settings file "laserLGPset.cfg": 68 bytes, little-endian, one block per page in that order.
#pragma once

#include "lgpset.h"
#include "outsetids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr LPCTSTR LGPSET_FILE = "laserLGPset.cfg";
inline constexpr int LGP_GRAPH_CHOICES = 4;
inline constexpr int LGP_ARRANGE_CHOICES = 2;

#pragma pack(push, 1)
struct tagLGPSRCBLOCK {
    int32_t nSourceType; // offset 0
    int32_t nEdgeSet;    // offset 4
    int32_t nPointSet;   // offset 8
};
// Lengths in the file's order: 20312, 20310, 20311, 20309.
struct tagLGPGRAPHBLOCK {
    int32_t nGraph;   // offset 0
    int32_t bOption;  // offset 4
    int32_t nValue;   // offset 8
    float fLen4;      // offset 12
    float fLen2;      // offset 16
    float fLen3;      // offset 20
    float fLen1;      // offset 24
};
struct tagLGPARRANGEBLOCK {
    int32_t bOption;  // offset 0
    int32_t nArrange; // offset 4
    int32_t nValue;   // offset 8
    float fLen[4];    // 20317, 20315, 20318, 20316, offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagLGPSRCBLOCK) == 12 && offsetof(tagLGPSRCBLOCK, nPointSet) == 8);
static_assert(sizeof(tagLGPGRAPHBLOCK) == 28 && offsetof(tagLGPGRAPHBLOCK, fLen4) == 12);
static_assert(offsetof(tagLGPGRAPHBLOCK, fLen1) == 24);
static_assert(sizeof(tagLGPARRANGEBLOCK) == 28 && offsetof(tagLGPARRANGEBLOCK, fLen) == 12);

// Asked on Finish after the page's controls are read; false keeps the wizard open (the check tells the
// user why).
using LgpFinishCheck = std::function<bool()>;

// The point bit of check IDC_LIGHT_POINT0 + k.
constexpr int LgpPointBit(int k) { return 4 * (k % 3) + k / 3; }

class TOOLROUTE_API CPageLightSrc : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLightSrc)
public:
    CPageLightSrc();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnWizardFinish() override;
    void SavePara(CFile& file);
    void LoadPara(CFile& file);
    void GetLastData(tahLGPSET& set);
    LgpFinishCheck m_finishCheck; // may be empty
    // The two bit sets built from the checks.
    void GetLightSrcPos(int& pointSet, int& edgeSet);

    int m_nSourceType = 0; // 0 points, 1 edges
    int m_bEdge[4] = {};   // bits 0 .. 3
    int m_bPoint[9] = {};  // checks 20294 .. 20302

protected:
    void EnableChecks();
    afx_msg void OnSourceType();
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageLightBaseGraph : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageLightBaseGraph)
public:
    CPageLightBaseGraph();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void SavePara(CFile& file);
    void LoadPara(CFile& file);
    void GetLastData(tahLGPSET& set);
    LgpFinishCheck m_finishCheck; // may be empty

    int m_nGraph = 0;
    int m_bOption = 0;
    int m_nValue = 100;
    float m_fLen[4] = {1.0f, 1.0f, 2.0f, 2.0f}; // edits 20309, 20310, 20311, 20312, mm
    CEditMetric m_edit[4];
};

class TOOLROUTE_API CPageLightArrange : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageLightArrange)
public:
    CPageLightArrange();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void SavePara(CFile& file);
    void LoadPara(CFile& file);
    void GetLastData(tahLGPSET& set);
    LgpFinishCheck m_finishCheck; // may be empty

    int m_bOption = 0;
    int m_nArrange = 0;
    int m_nValue = 100;
    float m_fLen[4] = {1.0f, 2.0f, 1.0f, 2.0f}; // edits 20317, 20315, 20318, 20316, mm
    CEditMetric m_edit[4];
};
