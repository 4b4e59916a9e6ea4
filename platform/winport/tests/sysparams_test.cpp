// The interface font of the system parameters and the label editing of tree views.
#include "winport.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemParameters, IconTitleFontIsAnInstalledFamily) {
    LOGFONT lf{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0));
    EXPECT_GT(strlen(lf.lfFaceName), 0u);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    // The font made from it is found by the layer.
    CFont font;
    EXPECT_TRUE(font.CreateFontIndirect(&lf));

    EXPECT_FALSE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof lf - 1, &lf, 0));
    EXPECT_FALSE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(0x0030, sizeof lf, &lf, 0));
}

// A parent that refuses or accepts label edits and records the texts it was given.
class LabelParent : public CWnd {
public:
    BOOL refuse = FALSE;
    std::vector<std::string> ended;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        const NMTVDISPINFO* info = (const NMTVDISPINFO*)lParam;
        if (info->hdr.code == TVN_BEGINLABELEDIT) {
            *pResult = refuse;
            return TRUE;
        }
        if (info->hdr.code == TVN_ENDLABELEDIT) {
            ended.push_back(info->item.pszText ? info->item.pszText : "(cancelled)");
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
};

TEST(SystemParameters, TreeLabelEditNotifiesTheParent) {
    LabelParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 7));
    HTREEITEM item = tree.InsertItem("a");
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, item, "b"), 1);
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, item, nullptr), 1);
    parent.refuse = TRUE;
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, item, "c"), 0);
    EXPECT_EQ(parent.ended, (std::vector<std::string>{"b", "(cancelled)"}));
    tree.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
