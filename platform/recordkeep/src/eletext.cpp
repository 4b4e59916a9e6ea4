// The element set's text relations: text elements and the graph entries that texts run along.
#include "eleset.h"
#include "shapemerge.h"
#include "textset.h"
#include "undoscope.h"

// Walks m_order and gives the first id whose element has this set and index, or -1. Ids that Find
// does not resolve are skipped.
int CEleSet::GetEleIDbyTypeID(int set, int index) {
    for (int id : m_order) {
        const Element* e = Find(id);
        if (e && e->set == set && e->index == index)
            return id;
    }
    return -1;
}

// Appends to blocks without clearing it and returns how many were added. A text gives its own
// index, a graph whatever the text set relates to it; other sets give 0.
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

// Merges the selected elements' blocks without repeats, so a text selected together with the graph
// it runs along counts once. Only entries from before onwards are compared and counted; what the
// caller already had in blocks is left alone.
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

// Takes the first block only. 0 is a usable index, so none is told by -1.
int CEleSet::GetRelTextID(int id) {
    CWordArray blocks;
    return GetSelTextIDArray(id, blocks) > 0 ? (int)blocks[0] : -1;
}

int CEleSet::DelIntersect() {
    // The ids are gathered first, so the loop that hides elements and appends selected ones does
    // not walk m_sel itself.
    std::vector<int> texts;
    for (int id : m_sel)
        if (const Element* e = Find(id))
            if (e->set == ELESET_TEXT && !(e->attr & ELE_ATTR_LOCKED))
                texts.push_back(id);
    RefusableScope scope(*this);
    int changed = 0;
    for (int id : texts) {
        const Element* e = Find(id);
        const int page = e->page;
        std::vector<CTextSet::Glyph> glyphs;
        m_textSet->LayoutBlock(e->index, glyphs);
        CRingArray acc;
        for (CTextSet::Glyph& g : glyphs) {
            if (!g.rings->GetRingNumbers())
                continue;
            // CombineRegions reads acc, so the union goes into a separate array and is then put
            // back. Glyphs without rings were passed over above.
            CRingArray next;
            CombineRegions(next, acc, *g.rings, SM_UNION);
            acc.RemoveAll();
            acc.Add(next);
        }
        // A text with no outline at all stays as it is, neither hidden nor counted.
        if (acc.GetRingNumbers() == 0)
            continue;
        acc.SetInitRingAttr(0);
        tagELEATTRIBUTE attr;
        attr.color = m_textSet->GetBlock(e->index)->colour;
        CDRect rect = acc.GetOutRect();
        const int newId = AddAnEle(ELESET_GRAPH, m_graphSet.AddRingArray(page, acc, rect, &attr, 1, 14), page, 0);
        RecordAdded(newId);
        // The outline gets the text's paths, each ring those of the letters' rings it comes from.
        if (CarryPaths(id, newId, RingMatch::ByShape) < 0)
            return 0; // taken back as the scope closes
        RecordRemoved(id);
        HideEle(id);
        AppendNewSelEleID(newId);
        ++changed;
    }
    return changed;
}

int CEleSet::ChangeSelTextToCurve(tagCURVELAYOUTPARA* para) {
    if (!para)
        return 0;
    int text = -1, graph = -1;
    for (int id : m_sel) {
        const Element* e = Find(id);
        if (!e)
            continue;
        if (e->set == ELESET_TEXT && text < 0)
            text = id;
        else if (e->set == ELESET_GRAPH && graph < 0)
            graph = id;
    }
    // The first text and the first graph in selection order are used; without both, or with a
    // place outside 0 to 2, nothing happens.
    if (text < 0 || graph < 0 || para->word[0] < 0 || para->word[0] > 2)
        return 0;
    CTextBlock* b = m_textSet->GetBlock(GetEleTypeID(text));
    const int graphIndex = GetEleTypeID(graph);
    const int place = para->word[0], side = para->word[1] ? 1 : 0, reversed = para->body[0] ? 1 : 0;
    // An arrangement that is already in force returns before the undo scope is opened.
    if (b->info.nAdvDrct == TEXT_ADV_GRAPH && b->relGraph == graphIndex && b->info.nCurvePlace == place &&
        b->info.nCurveSide == side && b->info.nCurveReversed == reversed)
        return 0;
    UndoScope scope(m_pUndo);
    // Must run before the fields below change, so that the undo holds the old arrangement.
    if (m_pUndo)
        m_pUndo->AddTextArrangeChangeUndo(text, b->page);
    b = m_textSet->GetBlock(GetEleTypeID(text)); // the backup may have moved the store's entries
    b->info.nCurvePlace = place;
    b->info.nCurveSide = side;
    b->info.nCurveReversed = reversed;
    b->SetAdvDrct(TEXT_ADV_GRAPH);
    b->relGraph = graphIndex;
    Touch();
    // The letters lie elsewhere now: their paths follow them, as the undo's exchange makes them.
    RecalcElePaths(text);
    return 1;
}
