// The output views measure the drawing by its elements' own extent: a rectangle's upright and level sides
// reach no further than drawn, so the output rectangle that sizes the sheets and the plate job is the
// drawing's.
#include "cutgraphview.h"
#include "edit2ddoc.h"
#include "platgraphview.h"
#include "zoomviewfixture.h"

#include <memory>

namespace {

class OutputExtentTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_NE(m_doc, nullptr);
        m_doc->m_PageSet.fSize[0] = 400;
        m_doc->m_PageSet.fSize[1] = 300;
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
        ZoomViewTest::TearDown();
    }
    void AddRectangle(CDPoint a, CDPoint b) {
        CRingArray rings;
        rings.AddRectangle(a, b, 0);
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        CEleSet& set = m_doc->m_EleSet;
        set.AddAnEle(MorGetGraphSetIndex(&set),
                     MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14), 0, 0);
    }
    template <typename View> View* Make(CRuntimeClass* rtc) {
        auto* view = dynamic_cast<View*>(rtc->CreateObject());
        m_view.reset(view);
        m_doc->AddView(view);
        return view;
    }
    std::unique_ptr<CEdit2DDoc> m_doc;
    std::unique_ptr<CCutGraphView> m_view;
};

void ExpectRect(const CDRect& r, double l, double t, double rr, double b) {
    EXPECT_NEAR(r.left, l, 1e-9);
    EXPECT_NEAR(r.top, t, 1e-9);
    EXPECT_NEAR(r.right, rr, 1e-9);
    EXPECT_NEAR(r.bottom, b, 1e-9);
}

TEST_F(OutputExtentTest, CutterAndPlateOutputsAreTheDrawnRectangle) {
    AddRectangle(CDPoint(50.37, 40.21), CDPoint(249.63, 190.71));
    CCutGraphView* cut = Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView));
    cut->GetOutPara().nColorIndex = -1;
    cut->GetOutPara().bCheck1289 = 1; // from where the drawing starts
    ExpectRect(cut->GetRealOutputRect(), 50.37, 40.21, 249.63, 190.71);
    cut->GetOutPara().bCheck1289 = 0; // from the origin
    ExpectRect(cut->GetRealOutputRect(), 0, 0, 249.63, 190.71);

    m_view.reset();
    CPlatGraphView* plat = Make<CPlatGraphView>(RUNTIME_CLASS(CPlatGraphView));
    plat->GetOutPara().nColorIndex = -1;
    ExpectRect(plat->GetRealOutputRect(), 0, 0, 249.63, 190.71);
}

} // namespace
