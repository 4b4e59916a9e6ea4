// The edit view's table commands in the design host: each calls its edit of the table under edit, is one
// undo step and redraws only when the table changed; split and line style ask first, and only while a
// table is being edited.
#include "dlgeditcmd.h"
#include "editcmdfixture.h"
#include "tableset.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace winport::user;

class TableCommandTest : public EditCommandTest {
protected:
    void SetUp() override {
        EditCommandTest::SetUp();
        if (HasFatalFailure())
            return;
        tables = MorGetTableSet(&Set());
        index = tables->AddAnTable(CDPoint(0, 0), CDSize(30, 20), 2, 3, 0.2, 0);
        Set().AddAnEle(MorGetTableSetIndex(&Set()), index, 0, 0);
        tables->SetActiveTypeID(index);
        tables->SetActive(1);
    }
    // Cells from the one under a to the one under b selected as the table tool does it.
    void SelectCells(CDPoint a, CDPoint b) {
        tables->OnLButtonDown(nullptr, nullptr, MK_LBUTTON, &a, 0);
        tables->OnLButtonUp(nullptr, nullptr, 0, &b, 0);
    }
    // Runs the command with the view drawn and the document unmodified; whether it asked to be redrawn.
    bool Redrawn(const std::function<void()>& command) {
        view->ValidateRect(nullptr);
        doc->SetModifiedFlag(FALSE);
        command();
        CRect update;
        const bool redrawn = view->GetUpdateRect(&update) != FALSE;
        EXPECT_EQ(doc->IsModified() != FALSE, redrawn);
        return redrawn;
    }
    CTableItem* T() { return tables->GetItem(index); }
    int Enabled() {
        EnableProbe probe;
        view->OnUpdateTableOperator(&probe);
        return probe.enabled;
    }

    CTableSet* tables = nullptr;
    int index = -1;
};

TEST_F(TableCommandTest, EachCommandCallsItsEditAsOneUndoStep) {
    EXPECT_EQ(Enabled(), 1);
    SelectCells(CDPoint(5, 5), CDPoint(15, 15));
    EXPECT_TRUE(Redrawn([&] { view->OnTableCombine(); }));
    ASSERT_EQ(T()->merged.size(), 1u);
    EXPECT_FALSE(Redrawn([&] { view->OnTableCombine(); })); // one cell already: nothing to do
    SelectCells(CDPoint(25, 5), CDPoint(25, 5));
    EXPECT_TRUE(Redrawn([&] { view->OnTableAddHorz(); }));
    EXPECT_EQ(T()->rows, 3);
    EXPECT_TRUE(Redrawn([&] { view->OnTableAddVert(); }));
    EXPECT_EQ(T()->cols, 4);
    SelectCells(CDPoint(25, 15), CDPoint(25, 15));
    EXPECT_TRUE(Redrawn([&] { view->OnTableDelHorz(); }));
    EXPECT_EQ(T()->rows, 2);
    SelectCells(CDPoint(35, 5), CDPoint(35, 5));
    EXPECT_TRUE(Redrawn([&] { view->OnTableDelVert(); }));
    EXPECT_EQ(T()->cols, 3);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 5);
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(doc->m_UndoRedo.DoUndo(), 1);
    EXPECT_EQ(T()->rows, 2);
    EXPECT_EQ(T()->cols, 3);
    EXPECT_TRUE(T()->merged.empty());
}

TEST_F(TableCommandTest, SplitTakesRowsFromEdit1007AndColumnsFrom1009) {
    SelectCells(CDPoint(25, 5), CDPoint(25, 5));
    OnNextModal(IDD_DLGTABLESPLIT, [](CDialog& d) { Click(&d, IDCANCEL); });
    EXPECT_FALSE(Redrawn([&] { view->OnTableSplit(); }));
    OnNextModal(IDD_DLGTABLESPLIT, [](CDialog& d) {
        Type(&d, IDC_GRID_ROWS, "3");
        Type(&d, IDC_GRID_COLUMNS, "2");
        Click(&d, IDOK);
    });
    EXPECT_TRUE(Redrawn([&] { view->OnTableSplit(); }));
    EXPECT_EQ(T()->rows, 2 + 2); // the cell's row in three
    EXPECT_EQ(T()->cols, 3 + 1); // its column in two
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
}

TEST_F(TableCommandTest, LineStyleGivesTheChosenLinesTheTypedWidth) {
    SelectCells(CDPoint(5, 5), CDPoint(15, 15));
    OnNextModal(IDD_DLGTABLELINESTYLE, [](CDialog& d) {
        Type(&d, IDC_TABLELINE_WIDTH, "0.5");
        Click(&d, IDC_TABLELINE_CHOICE + TABLELINE_OUTER);
        Click(&d, IDOK);
    });
    EXPECT_TRUE(Redrawn([&] { view->OnTableChangeLineStyle(); }));
    EXPECT_NEAR(T()->PieceWidth(true, 0, 0), 0.5, 1e-6);
    EXPECT_NEAR(T()->PieceWidth(true, 1, 0), 0.2, 1e-6); // inner line of the block
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
}

TEST_F(TableCommandTest, WithoutATableUnderEditNothingAsksOrChanges) {
    tables->SetActive(0);
    EXPECT_EQ(Enabled(), 0);
    SelectCells(CDPoint(5, 5), CDPoint(15, 15));
    bool asked = false;
    OnNextModal(IDD_DLGTABLESPLIT, [&](CDialog& d) {
        asked = true;
        Click(&d, IDOK);
    });
    OnNextModal(IDD_DLGTABLELINESTYLE, [&](CDialog& d) {
        asked = true;
        Click(&d, IDOK);
    });
    for (auto command : {&CEdit2DView::OnTableSplit, &CEdit2DView::OnTableChangeLineStyle,
                         &CEdit2DView::OnTableCombine, &CEdit2DView::OnTableAddHorz, &CEdit2DView::OnTableDelVert})
        EXPECT_FALSE(Redrawn([&] { (view->*command)(); }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(T()->rows, 2);
    EXPECT_EQ(T()->cols, 3);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
}

} // namespace
