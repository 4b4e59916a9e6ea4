// The design host for the edit view's command tests: a main frame whose normal tool the test sets, a
// user origin away from the page's, and the probes of elements and update handlers.
#pragma once

#include "designhost.h"
#include "dlgeditcmd.h"
#include "hostfixture.h"
#include "operator.h"

#include <gtest/gtest.h>

#include <vector>

class SettableToolFrame : public CDesignHostFrame {
public:
    void SetNormal(COperator* oper) {
        StopCurrNormalOperator();
        m_pCurrOperator = oper;
    }
};
class SettableToolApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new SettableToolFrame; }
};

class EnableProbe : public CCmdUI {
public:
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

class EditCommandTest : public DesignHostFixture<SettableToolApp, SettableToolFrame, CEdit2DView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        doc->m_UserOrigin.fSize[0] = 5;
        doc->m_UserOrigin.fSize[1] = 7;
    }
    void TearDown() override {
        winport::user::SetKeyState(VK_SHIFT, false);
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    CEleSet& Set() { return doc->m_EleSet; }
    // The page's elements in drawing order.
    std::vector<int> Ids() {
        CDWordArray ids;
        Set().GetAllEleID(ids, 0);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    void Select(std::vector<int> ids) {
        Set().ClearSelElements();
        for (int id : ids)
            Set().AppendNewSelEleID(id);
    }
    int AddPolyline(std::vector<CDPoint> points) {
        CRingArray rings;
        CDPointArray pts;
        for (CDPoint p : points)
            pts.Add(p);
        rings.AddPolyline(pts);
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        return Set().AddAnEle(MorGetGraphSetIndex(&Set()),
                              MorGetGraphSet(&Set())->AddRingArray(0, rings, rect, &attr, 1, 14), 0, 0);
    }
    // The knots of the element's first ring: each figure's start and the last one's end.
    std::vector<CDPoint> Points(int id) {
        CRingArray rings;
        Set().GetRealGraphRing(rings, id);
        std::vector<CDPoint> out;
        const int figures = rings.GetRingNumbers() > 0 ? rings.GetRingFigureNumber(0) : 0;
        for (int f = 0; f < figures; ++f)
            out.push_back(rings.GetFigure(0, f).pt[0]);
        if (figures > 0)
            out.push_back(rings.GetFigure(0, figures - 1).pt[3]);
        return out;
    }
    // The move dialog's values as a user types them, then OK.
    static void TypePoint(CDialog& d, double x, double y, bool relative) {
        CString text;
        text.Format("%g", x);
        winport::user::Type(&d, IDC_POINT_X, text);
        text.Format("%g", y);
        winport::user::Type(&d, IDC_POINT_Y, text);
        winport::user::Check(&d, IDC_MOVEDIST_RELATIVE, relative ? BST_CHECKED : BST_UNCHECKED);
        winport::user::Click(&d, IDOK);
    }
    int Enabled(void (CEdit2DView::*update)(CCmdUI*)) {
        EnableProbe probe;
        (view->*update)(&probe);
        return probe.enabled;
    }
};
