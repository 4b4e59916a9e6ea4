// The copy page of the laser output sheet: how many copies of the job are output and their spacing in X
// and Y, with a preview of four copies of the current paths at that spacing.
//
// Its block in the output settings file, 12 bytes, little-endian: int32 copy count, float X spacing (mm),
// float Y spacing (mm). Loading takes the spacings and sets the copy count back to 0.
#pragma once

#include "drect.h"
#include "pathpageids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

class CPathManager;

#pragma pack(push, 1)
struct tagCOPYADJUSTDIST {
    int32_t nCopyCount; // offset 0
    float fXSpacing;    // mm, offset 4
    float fYSpacing;    // mm, offset 8
};
#pragma pack(pop)
static_assert(sizeof(tagCOPYADJUSTDIST) == 12);
static_assert(offsetof(tagCOPYADJUSTDIST, fXSpacing) == 4 && offsetof(tagCOPYADJUSTDIST, fYSpacing) == 8);

// Inset of the preview area inside the page, pixels.
inline constexpr int COPY_PREVIEW_INSET = 5;

class TOOLROUTE_API CPageCopyAdjustDist : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageCopyAdjustDist)
public:
    CPageCopyAdjustDist();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Writes the block at the file's position.
    void SavePara(CFile& file);
    // Reads the block at the file's position; a short block keeps the values of the fields it lacks.
    // The copy count becomes 0 either way.
    void LoadPara(CFile& file);

    int m_nCopyCount = 0;
    float m_fXSpacing = 1.0f;               // mm
    float m_fYSpacing = 1.0f;               // mm
    CPathManager* m_pPathManager = nullptr; // the paths to preview; none draws nothing
    CDRect m_RefRect;                       // the work area whose height turns Y upside down
    CEditMetric m_editX;
    CEditMetric m_editY;

protected:
    afx_msg void OnDeltaposSpincopynumber(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBttnrefresh();
    afx_msg void OnPaint();
    // Draws the four copies into dc; nothing without paths, or with an empty extent or preview area.
    void DrawPreview(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
