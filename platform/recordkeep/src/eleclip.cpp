// The clipboard's emptying and the page copies of variable duplication.
#include "eleset.h"
#include "textset.h"
#include "undoredo.h"

void CEleSet::ClearMyself() {
    RemoveAll();
    m_textSet->ClearCopiedText();
}

// Returns how many copies were made; an id that cannot be copied is skipped and the rest still go
// on.
int CEleSet::ReplaceCopy(CWnd* view, CWnd*, const CDWordArray& ids, const CWordArray& textBlocks,
                         const CStringArray& cells, const CDWordArray&, double dx, double dy, int page) {
    int made = 0;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        const int id = (int)ids[i];
        const int copy = CopyEleToDest(this, id, page, 1);
        if (copy < 0)
            continue;
        ++made;
        RecordAdded(copy);
        if (GetEleSetIndex(id) == ELESET_TEXT) {
            const int block = GetEleTypeID(id);
            // Matching uses the source's block, not the copy's, and the first match wins: with
            // textBlocks {4, 7, 4}, a source of block 4 gives its copy cells[0]. Entries beyond
            // the shorter array are ignored, and without a match the copy's text is not replaced.
            for (INT_PTR k = 0; k < textBlocks.GetSize() && k < cells.GetSize(); ++k)
                if ((int)textBlocks[k] == block) {
                    m_textSet->ReplaceTextContent(view, GetEleTypeID(copy), cells[k], 0);
                    break;
                }
        }
        if (m_pUndo)
            m_pUndo->AddMoveUndo(copy, dx, dy);
        MoveEle(copy, CDPoint(dx, dy));
    }
    return made;
}
