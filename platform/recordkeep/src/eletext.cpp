// The element set's text relations: text elements and the graph entries that texts run along.
#include "eleset.h"
#include "textset.h"

int CEleSet::GetEleIDbyTypeID(int set, int index) {
    for (int id : m_order) {
        const Element* e = Find(id);
        if (e && e->set == set && e->index == index)
            return id;
    }
    return -1;
}

int CEleSet::GetSelTextIDArray(int id, CWordArray& blocks) {
    const Element* e = Find(id);
    if (!e)
        return 0;
    if (e->set == ELESET_TEXT) {
        blocks.Add((WORD)e->index);
        return 1;
    }
    if (e->set == ELESET_GRAPH)
        return m_textSet->GetRelTextIDs(e->index, blocks);
    return 0;
}

int CEleSet::GetSelTextIDArray(CWordArray& blocks) {
    const INT_PTR before = blocks.GetSize();
    for (int id : m_sel) {
        CWordArray mine;
        GetSelTextIDArray(id, mine);
        for (INT_PTR i = 0; i < mine.GetSize(); ++i) {
            bool seen = false;
            for (INT_PTR j = before; j < blocks.GetSize() && !seen; ++j)
                seen = blocks[j] == mine[i];
            if (!seen)
                blocks.Add(mine[i]);
        }
    }
    return (int)(blocks.GetSize() - before);
}

int CEleSet::GetRelTextID(int id) {
    CWordArray blocks;
    return GetSelTextIDArray(id, blocks) > 0 ? (int)blocks[0] : -1;
}
