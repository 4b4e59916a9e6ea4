// The cut set: the outlines of the elements a cutter or platform job takes, gathered element by element
// (PrepareCutData) and written page by page through the cutter output writer (CutPage).
//
// What CutPage writes: the gathered rings, in the order they were gathered; with clipping, only their
// pieces inside the page rectangle (chained into open paths); turned a quarter turn when not upright, so
// that the drawing's x runs down the media (x' = left + (bottom - y), y' = top + (x - left), each place
// worked out on the decimals of its terms, as the writer counts an upright page's places from its corner);
// with the entry and exit settings in use (SetEntryExitPara), every closed ring gets a straight lead-in
// line that ends at its start point and a straight lead-out line that leaves it there, each of its set
// length and at its set angle (degrees, counter-clockwise) to the ring's first direction, its far end the
// start point moved on the decimals of the two (a lead along an axis ends on the typed length); a style of
// 0 or a length of 0 or less gives none.
#pragma once

#include "cutdrawoutput.h"
#include "platpara.h"
#include "recordkeep_api.h"
#include "ringarray.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

class CEleSet;

#pragma pack(push, 1)
// The cut-out request: which elements of which page, and how. 176 bytes; bytes not named are zero.
struct tagCUTOUTPARA {
    int32_t nPage;          // current page, offset 0
    uint8_t reserved4[60];  // offset 4
    int32_t nOutMode;       // the output block's int32 at offset 24, offset 64
    uint8_t reserved68[4];  // offset 68
    double dScale;          // 1.0, offset 72
    int32_t bRotate;        // the output block's rotation flag, offset 80
    int32_t nColorIndex;    // colour index to take, -1 every colour, offset 84
    uint8_t reserved88[88]; // offset 88
};
#pragma pack(pop)
static_assert(sizeof(tagCUTOUTPARA) == 176);
static_assert(offsetof(tagCUTOUTPARA, nOutMode) == 64 && offsetof(tagCUTOUTPARA, dScale) == 72 &&
              offsetof(tagCUTOUTPARA, bRotate) == 80 && offsetof(tagCUTOUTPARA, nColorIndex) == 84);

class RECORDKEEP_API CCutGraphSet {
public:
    explicit CCutGraphSet(CEleSet* set);
    CCutGraphSet(const CCutGraphSet&) = delete;
    CCutGraphSet& operator=(const CCutGraphSet&) = delete;

    // Gathers the outline of element id when the request takes its colour; 1 when it was gathered, 0 for
    // an element the set does not hold or of another colour. The window is not used.
    int PrepareCutData(HWND hWnd, int id, tagCUTOUTPARA* para);
    // Writes the gathered rings through the writer at the end of the file (see the top of this file);
    // the progress bar (may be null) goes from 0 to 100. reserved is not used. Returns the number of
    // rings written.
    int CutPage(CProgressCtrl* progress, CFile& file, CCutDrawOutput* writer, CDRect rect, int reserved,
                int upright, int clip, int entryExit);
    // Forgets the gathered rings.
    void ClearMyself();
    // Takes the entry and exit settings of a platform record (copied); null: none.
    void SetEntryExitPara(const tagPlatPara* para);

    int GetRingCount() { return m_rings.GetRingNumbers(); }
    CRingArray& GetRings() { return m_rings; }

private:
    CEleSet* m_pSet;
    CRingArray m_rings;
    tagPlatPara m_entryExit{};
};
