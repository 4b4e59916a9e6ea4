// The design host for the drawing tool tests: a main frame whose current tool the test sets, a scripted
// gesture with key flags, and the elements the tools added, read back from the document.
#pragma once

#include "editcmdfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

class DrawToolTest : public DesignHostFixture<SettableToolApp, SettableToolFrame, CEdit2DView> {
protected:
    // One added element: its graph kind and the figures of each ring.
    struct Element {
        int id = -1;
        int kind = -1;
        std::vector<std::vector<tagFIGURE>> rings;
        CDRect rect;
    };

    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        const CDRect r = view->GetClientPageRect();
        m = CDPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void TearDown() override {
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    // Makes the tool current; the frame owns it from here on.
    template <class Tool> Tool* Use(Tool* tool) {
        frame->SetNormal(tool);
        return tool;
    }
    // Press at a, moves half way and to b, release at b, all with the key flags.
    void Drag(COperator* tool, CDPoint a, CDPoint b, UINT flags = 0) {
        tool->OnLButtonDown(view, MK_LBUTTON | flags, a);
        tool->OnMouseMove(view, MK_LBUTTON | flags, (a + b) * 0.5);
        tool->OnMouseMove(view, MK_LBUTTON | flags, b);
        tool->OnLButtonUp(view, flags, b);
    }
    std::vector<int> Ids() {
        CDWordArray all;
        doc->m_EleSet.GetAllEleID(all, 0);
        return std::vector<int>(all.GetData(), all.GetData() + all.GetSize());
    }
    int Count() { return (int)Ids().size(); }
    Element Get(int id) {
        Element out;
        out.id = id;
        CGraphItem* item = doc->m_EleSet.GetGraphSet()->GetItem(doc->m_EleSet.GetEleTypeID(id));
        if (!item)
            return out;
        out.kind = item->kind;
        out.rect = doc->m_EleSet.GetEleRect(id);
        out.rect.NormalizeRect();
        for (int r = 0; r < item->rings.GetRingNumbers(); ++r) {
            out.rings.emplace_back();
            for (int i = 0; i < item->rings.GetRingFigureNumber(r); ++i)
                out.rings.back().push_back(item->rings.GetFigure(r, i));
        }
        return out;
    }
    Element Last() {
        const std::vector<int> ids = Ids();
        return ids.empty() ? Element() : Get(ids.back());
    }

    CDPoint m; // a whole-millimetre point in the middle of the view
};

inline void ExpectPoint(const CDPoint& got, const CDPoint& want, const char* what, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}
