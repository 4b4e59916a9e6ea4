// The define-position tools in the design host: armed by the host or the table dialog, dragged with the
// scripted mouse on an edit view of the document that records what it is asked to place.
#include "defposoperators.h"
#include "dlgpointpos.h"
#include "dlgsimpletool.h"
#include "toolhosttest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One SetNewElePos call as the view received it. data keeps the raw value, so tests can compare
// addresses; symbol holds a copy of the record and stays zeroed unless the kind is NEWELE_SYMBOL
// with non-null data.
struct Placed {
    CDRect rect;
    int kind;
    LONG_PTR data;
    tagNEWSYMBOLPARA symbol;
};

// Records placement requests without passing them to the base class, so the length of placed is
// the number of placements asked for.
class PlacingView : public CEdit2DView {
public:
    std::vector<Placed> placed;
    void SetNewElePos(CDRect rect, int how, LONG_PTR data) override {
        Placed p{rect, how, data, {}};
        // The cast holds only for symbols: other kinds here carry plain numbers such as 1 or 7.
        // Copying during the call keeps the contents checkable whatever later happens to the
        // tool's record.
        if (how == NEWELE_SYMBOL && data)
            p.symbol = *reinterpret_cast<const tagNEWSYMBOLPARA*>(data);
        placed.push_back(p);
    }
};

class DefPosTest : public ToolHostTest {
protected:
    void SetUp() override {
        ToolHostTest::SetUp();
        // The context hands the fixture's document to the view during creation, making placing a
        // second view of doc beside the fixture's own, with the same client size.
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        CRect client;
        view->GetClientRect(&client);
        ASSERT_TRUE(placing.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, view->GetParent(), 0x7F02,
                                   &context));
    }
    void TearDown() override {
        // Goes first because the parent window and the document belong to the base fixture.
        placing.DestroyWindow();
        ToolHostTest::TearDown();
    }
    PlacingView placing;
};

void ExpectRect(const CDRect& r, double l, double t, double rr, double b) {
    EXPECT_NEAR(r.left, l, 1e-6);
    EXPECT_NEAR(r.top, t, 1e-6);
    EXPECT_NEAR(r.right, rr, 1e-6);
    EXPECT_NEAR(r.bottom, b, 1e-6);
}

TEST_F(DefPosTest, ArmedToolPlacesTheLeftTopCornerAtTheLastPointerAndDisarms) {
    CDefPosOperator tool(&placing, 1);
    Drag(&tool, m, m + CDPoint(5, 5), &placing);
    EXPECT_TRUE(placing.placed.empty()) << "unarmed: nothing placed";

    int picture = 0;
    // The rectangle supplies only a size, 8 by 4. Its left top corner moves to the last pointer
    // position, so a move to m + (10, 20) gives right m.x + 18 and bottom m.y + 24.
    tool.SetInitData(CDRect(-4, -2, 4, 2), NEWELE_PICTURE, (LONG_PTR)&picture);
    tool.OnLButtonDown(&placing, MK_LBUTTON, m);
    tool.OnMouseMove(&placing, MK_LBUTTON, m + CDPoint(10, 20));
    tool.OnLButtonUp(&placing, 0, m + CDPoint(99, 99)); // the release point is not used
    ASSERT_EQ(placing.placed.size(), 1u);
    ExpectRect(placing.placed[0].rect, m.x + 10, m.y + 20, m.x + 18, m.y + 24);
    EXPECT_EQ(placing.placed[0].kind, NEWELE_PICTURE);
    EXPECT_EQ(placing.placed[0].data, (LONG_PTR)&picture);
    EXPECT_FALSE(tool.IsArmed());

    Drag(&tool, m, m + CDPoint(1, 1), &placing);
    EXPECT_EQ(placing.placed.size(), 1u) << "placing again needs arming again";

    // A release without a move places at the press point.
    tool.SetInitData(CDRect(0, 0, 2, 2), NEWELE_PICTURE, 1);
    tool.OnLButtonDown(&placing, MK_LBUTTON, m + CDPoint(3, 4));
    tool.OnLButtonUp(&placing, 0, m + CDPoint(3, 4));
    ASSERT_EQ(placing.placed.size(), 2u);
    ExpectRect(placing.placed[1].rect, m.x + 3, m.y + 4, m.x + 5, m.y + 6);
}

TEST_F(DefPosTest, TableOutlineFromTheDialogAndCancel) {
    const struct {
        float width;
        // Expected outlines count a line on both sides of each cell: 3 x 10 + 4 x 0.5 = 32 across
        // and 2 x 5 + 3 x 0.5 = 11.5 down. Counting the tiny width would give 30.000004, outside
        // ExpectRect's 1e-6, so it has to add nothing.
        double right, bottom;
    } cases[] = {{0.5f, 32, 11.5}, {0.000001f, 30, 10}};
    for (const auto& c : cases) {
        CDefPosTableOperator table(&placing, 2);
        const float width = c.width;
        // Registered before SetInitParas, which opens the dialog. EndDialog skips the data
        // exchange of a normal OK, so the members set here are not overwritten from the controls.
        winport::user::OnNextModal<CDlgTableDef>([width](CDlgTableDef& d) {
            d.m_nRows = 2;
            d.m_nColumns = 3;
            d.m_fCellHeight = 5;
            d.m_fCellWidth = 10;
            d.m_fSpacing = width;
            d.EndDialog(IDOK);
        });
        ASSERT_EQ(table.SetInitParas(), 1);
        EXPECT_TRUE(table.IsArmed());
        ExpectRect(table.GetEleRect(), 0, 0, c.right, c.bottom);
        EXPECT_EQ(table.GetEleKind(), NEWELE_TABLE);
        // The element data is the address of the table record itself, so it is valid only as long
        // as that record lives.
        EXPECT_EQ(table.GetEleData(), (LONG_PTR)&table.GetTablePara());
        EXPECT_EQ(table.GetTablePara().nRows, 2);
        EXPECT_EQ(table.GetTablePara().nCols, 3);
    }
    CDefPosTableOperator cancelled(&placing, 2);
    winport::user::OnNextModal<CDlgTableDef>([](CDlgTableDef& d) { d.EndDialog(IDCANCEL); });
    EXPECT_EQ(cancelled.SetInitParas(), 0);
    EXPECT_FALSE(cancelled.IsArmed());
    Drag(&cancelled, m, m + CDPoint(2, 2), &placing);
    EXPECT_TRUE(placing.placed.empty());
}

TEST_F(DefPosTest, PositionDialogPlacesTheArmedElementAtTheTypedPoint) {
    CDefPosOperator tool(&placing, 1);
    tool.SetInitData(CDRect(0, 0, 6, 4), NEWELE_PICTURE, 7);
    winport::user::OnNextModal<CDlgPointPos>([](CDlgPointPos& d) {
        d.m_fX = 12;
        d.m_fY = 8;
        d.EndDialog(IDOK);
    });
    tool.SetParas();
    ASSERT_EQ(placing.placed.size(), 1u);
    CDPoint typed(12, 8);
    // The dialog takes user coordinates while placement is in page coordinates, so the expected
    // corner goes through the view's own conversion.
    const CDPoint p = placing.UPtoPP(typed);
    ExpectRect(placing.placed[0].rect, p.x, p.y, p.x + 6, p.y + 4);
    EXPECT_FALSE(tool.IsArmed());
}

TEST_F(DefPosTest, SymbolRecordIsCopiedSoTheHostMayFreeIt) {
    CDefPosNewSymbolOperator tool(&placing, 3);
    auto record = std::make_unique<tagNEWSYMBOLPARA>();
    record->nIndex = 5;
    std::strcpy(record->szFileName, "lib.smb");
    record->fSize = 25;
    tool.SetInitData(CDRect(0, 0, 1, 1), NEWELE_SYMBOL, (LONG_PTR)record.get());
    // Overwriting before the release makes a tool that merely kept the pointer show wrong values,
    // instead of passing on leftover memory.
    std::memset(record.get(), 0xCD, sizeof *record);
    record.reset();
    // A drag of zero length still places the element.
    Drag(&tool, m, m, &placing);
    ASSERT_EQ(placing.placed.size(), 1u);
    EXPECT_EQ(placing.placed[0].data, (LONG_PTR)tool.GetSymbolRecord());
    EXPECT_EQ(placing.placed[0].symbol.nIndex, 5);
    EXPECT_STREQ(placing.placed[0].symbol.szFileName, "lib.smb");
    EXPECT_EQ(placing.placed[0].symbol.fSize, 25.0f);

    CDefPosNewSymbolOperator empty(&placing, 3);
    empty.SetInitData(CDRect(0, 0, 1, 1), NEWELE_SYMBOL, 0);
    EXPECT_FALSE(empty.IsArmed()) << "no record, nothing to place";
}

} // namespace
