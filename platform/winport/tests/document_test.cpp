#include "winport.h"
#include "wintestdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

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

// A document of one int that counts its emptying; a negative value makes storing fail half-way.
class NumberDoc : public CDocument {
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value;
            if (value < 0)
                AfxThrowArchiveException(CArchiveException::genericException);
        } else {
            ar >> value;
        }
    }
    void DeleteContents() override {
        ++emptied;
        value = 0;
    }
    int value = 0;
    int emptied = 0;
};

using DocumentFiles = WinTestDir;

TEST_F(DocumentFiles, OpenAndSaveThroughAnArchiveAndReportFailures) {
    winport::user::Reset();
    NumberDoc doc;
    doc.value = 0x01020304;
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument("T:\\n.dat"));
    EXPECT_FALSE(doc.IsModified());
    std::ifstream in(Native("n.dat"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, (std::vector<char>{4, 3, 2, 1}));

    NumberDoc back;
    back.value = 9;
    ASSERT_TRUE(back.OnOpenDocument("T:\\n.dat"));
    EXPECT_EQ(back.value, 0x01020304);
    EXPECT_EQ(back.emptied, 1);
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    // A file that ends inside the value: emptied again, reported with the file's name.
    { std::ofstream(Native("short.dat"), std::ios::binary).write("\1\2", 2); }
    EXPECT_FALSE(back.OnOpenDocument("T:\\short.dat"));
    EXPECT_EQ(back.value, 0);
    EXPECT_EQ(back.emptied, 3);
    // A file that is not there: nothing emptied.
    EXPECT_FALSE(back.OnOpenDocument("T:\\missing.dat"));
    EXPECT_EQ(back.emptied, 3);
    // A save that fails half-way leaves the file as it was, and no temporary file behind.
    doc.value = -1;
    EXPECT_FALSE(doc.OnSaveDocument("T:\\n.dat"));
    std::ifstream again(Native("n.dat"), std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), {}), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_native), {}), 2);
    // A folder that does not exist.
    doc.value = 5;
    EXPECT_FALSE(doc.OnSaveDocument("T:\\no\\n.dat"));
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NE(boxes[0].text.find("short.dat"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("missing.dat"), std::string::npos);
    EXPECT_NE(boxes[2].text.find("n.dat"), std::string::npos);
    EXPECT_NE(boxes[3].text.find("n.dat"), std::string::npos);
    // A user exception was reported by whoever threw it.
    CUserException user;
    doc.ReportSaveLoadException("T:\\n.dat", &user, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 4u);

    // Views in the iteration form; the path gives the title.
    CountingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    POSITION pos = doc.GetFirstViewPosition();
    EXPECT_EQ(doc.GetNextView(pos), &a);
    EXPECT_EQ(doc.GetNextView(pos), &b);
    EXPECT_EQ(pos, nullptr);
    doc.SetPathName("T:\\work\\plan.dsn");
    EXPECT_EQ(doc.GetTitle(), "plan.dsn");
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    winport::user::Reset();
}

// A document whose reading or storing ends in a standard exception (a library's refusal inside a
// calculation): the open is refused and the document emptied, the store leaves the file as it was; both
// are told with the exception's text, and the program goes on.
class RefusingDoc : public NumberDoc {
public:
    void Serialize(CArchive& ar) override {
        NumberDoc::Serialize(ar);
        throw std::range_error("a place at 5e+14 mm lies past the reach");
    }
};

TEST_F(DocumentFiles, AStandardExceptionInReadingOrStoringIsRefusedAndTold) {
    winport::user::Reset();
    NumberDoc doc;
    doc.value = 7;
    ASSERT_TRUE(doc.OnSaveDocument("T:\\n.dat"));
    RefusingDoc refusing;
    refusing.value = 9;
    EXPECT_FALSE(refusing.OnOpenDocument("T:\\n.dat"));
    EXPECT_EQ(refusing.value, 0);
    EXPECT_EQ(refusing.emptied, 2);
    refusing.value = 8;
    EXPECT_FALSE(refusing.OnSaveDocument("T:\\n.dat"));
    NumberDoc back;
    ASSERT_TRUE(back.OnOpenDocument("T:\\n.dat"));
    EXPECT_EQ(back.value, 7);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_NE(box.text.find("n.dat"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("a place at 5e+14 mm lies past the reach"), std::string::npos) << box.text;
    }
}

} // namespace
