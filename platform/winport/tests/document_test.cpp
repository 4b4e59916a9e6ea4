#include "winport.h"

#include <gtest/gtest.h>

namespace {

class CountingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { updates.push_back((int)hint); }
    std::vector<int> updates;
};

// A view knows its document while it is one of its views; a view or document that goes unhooks itself.
TEST(Document, KeepsItsViewsAndTheirBackPointers) {
    CDocument doc;
    auto* a = new CountingView;
    CountingView b;
    doc.AddView(a);
    doc.AddView(&b);
    doc.AddView(&b);
    EXPECT_EQ(a->GetDocument(), &doc);
    EXPECT_EQ(doc.GetViews().size(), 2u);
    a->OnInitialUpdate();
    doc.UpdateAllViews(a, 7);
    EXPECT_EQ(a->updates, std::vector<int>{0});
    EXPECT_EQ(b.updates, std::vector<int>{7});
    delete a;
    EXPECT_EQ(doc.GetViews(), std::vector<CView*>{&b});
    EXPECT_FALSE(doc.IsModified());
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    {
        CDocument other;
        other.AddView(&b);
        EXPECT_TRUE(doc.GetViews().empty());
    }
    EXPECT_EQ(b.GetDocument(), nullptr);
}

} // namespace
