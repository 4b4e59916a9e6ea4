// What the path dialog tests share: a record as WritePara writes it, a record read back from bytes, a
// modal run driven by the test, and fields put into golden bytes.
#pragma once

#include "dlgbaseroutemath.h"
#include "pagetestkit.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using Bytes = std::vector<BYTE>;

inline void PutInt(Bytes& b, int at, int32_t v) {
    memcpy(b.data() + at, &v, 4);
}
inline void PutFloat(Bytes& b, int at, float v) {
    memcpy(b.data() + at, &v, 4);
}

struct Field {
    int offset;
    double value;
    bool real;
};

// A value typed into one field of a dialog that must refuse it.
struct TypedCase {
    const char* name;
    std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
    int edit;
    const char* typed;
};

// The message a refused number gets: the range message, or the one for what is no number.
inline bool IsNumberMessage(const std::string& text) {
    return text.rfind("Please enter a number", 0) == 0;
}

struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
    size_t payload;
    WORD size;
    int priorityAt;
    std::vector<Field> defaults; // every other byte is 0
};

class PathDialogTest : public PageFolderTest {
protected:
    // What WritePara writes at the start of a file.
    Bytes Written(CDlgBaseRoutemath& dlg) {
        const std::string path = m_native + "/record.bin";
        std::filesystem::remove(path);
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
        dlg.WritePara(file);
        file.Close();
        const auto size = std::filesystem::file_size(path);
        Bytes bytes(size);
        FILE* f = fopen(path.c_str(), "rb");
        EXPECT_EQ(fread(bytes.data(), 1, size, f), size);
        fclose(f);
        return bytes;
    }
    int Read(CDlgBaseRoutemath& dlg, const Bytes& bytes) {
        const std::string path = m_native + "/record.bin";
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        return dlg.ReadPara(file);
    }
    template <class Dlg> static void Run(Dlg& dlg, std::function<void(Dlg&)> driver) {
        winport::user::OnNextModal<Dlg>(driver);
        dlg.DoModal();
    }
    // Each kind's record, never stored: its size, its golden bytes with priority 7, read back whole; a
    // record cut short leaves the dialog as it was.
    void ExpectGoldenRecords(const std::vector<RecordCase>& cases) {
        for (const RecordCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto dlg = c.make(); // never stored: the constructor's defaults
            EXPECT_EQ(dlg->GetDlgParaSize(), c.size);
            dlg->m_nPriority = 7;
            Bytes expected(c.payload, 0);
            for (const Field& f : c.defaults)
                f.real ? PutFloat(expected, f.offset, (float)f.value)
                       : PutInt(expected, f.offset, (int32_t)f.value);
            PutInt(expected, c.priorityAt, 7);
            const Bytes bytes = Written(*dlg);
            EXPECT_EQ(bytes, expected);

            auto back = c.make();
            EXPECT_EQ(Read(*back, bytes), 1);
            EXPECT_EQ(back->m_nPriority, 7);
            EXPECT_EQ(Written(*back), bytes);
            // A record cut short leaves the dialog as it was.
            auto cut = c.make();
            EXPECT_EQ(Read(*cut, Bytes(bytes.begin(), bytes.end() - 1)), 0);
            EXPECT_EQ(cut->m_nPriority, c.make()->m_nPriority);
        }
    }

    // Each typed value is refused on OK and on Replace with its message: the dialog stays open, and the
    // kind's stored defaults stay as they were.
    void ExpectTypedValuesRefused(const std::vector<TypedCase>& cases) {
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + c.typed);
            const Bytes stored = Written(*c.make());
            auto dlg = c.make();
            const auto& made = *dlg;
            winport::user::OnNextModalOfClass(typeid(made), [&](CDialog& d) {
                winport::user::Type(&d, c.edit, c.typed);
                for (int button : {IDOK, (int)IDC_PATHDLG_REPLACE}) {
                    winport::user::ClearMessageBoxes();
                    winport::user::Click(&d, button);
                    const auto shown = winport::user::MessageBoxes();
                    ASSERT_EQ(shown.size(), 1u) << button;
                    EXPECT_TRUE(IsNumberMessage(shown[0].text)) << shown[0].text;
                    EXPECT_FALSE(d.HasEnded()) << button;
                }
                winport::user::Click(&d, IDCANCEL);
            });
            EXPECT_EQ(dlg->DoModal(), IDCANCEL);
            EXPECT_EQ(dlg->m_nReplace, 0);
            EXPECT_EQ(Written(*c.make()), stored);
        }
    }
};
