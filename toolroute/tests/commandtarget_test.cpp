// Commands that act on an entry chosen in a list after a dialog: the entry is the one chosen when the command
// was given, found by its record and name. Another program may change the file while the dialog is open;
// the entry is then changed where it still stands, or nothing is written and the user is told which entry.
#include "basepath.h"
#include "dlgpathtmpllist.h"
#include "fileoutpages.h"
#include "outsetpages.h"
#include "dlglaserpath.h"
#include "pathdlgtestkit.h"
#include "winport/menu.h"
#include "recfile.h"
#include "usbconfigpages.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

// Another program's changes to a record file, and what the file holds. Each record's payload carries a text
// at textAt that tells the records apart.
class RecordFile {
public:
    RecordFile(const char* bare, int length, int textAt) : m_length(length), m_textAt(textAt) {
        CString name = bare;
        GetUserRecFileName(name);
        m_rec.SetRecParaFileName(name);
        m_rec.SetRecParaLength(length);
    }
    void Remove() { DeleteFile(m_rec.GetRecParaFileName()); }
    // Appends a record with the text in its payload; its record index.
    int Add(const char* name, const char* payload) {
        CSaveFile f;
        m_rec.OpenRecParaFile(f);
        const int index = m_rec.AddNewRec(f);
        EXPECT_GE(index, 0);
        f.Write(&Head(index, name), sizeof(tagRECPARAHEAD));
        std::vector<char> body((size_t)m_length, 0);
        if (m_textAt >= 0)
            std::strncpy(body.data() + m_textAt, payload, body.size() - m_textAt - 1);
        f.Write(body.data(), (UINT)body.size());
        f.Close();
        return index;
    }
    void Delete(int index) {
        CSaveFile f;
        ASSERT_TRUE(m_rec.OpenRecParaFile(f));
        ASSERT_TRUE(m_rec.RemoveRec(f, index));
        f.Close();
    }
    void Rename(int index, const char* name) {
        CSaveFile f;
        ASSERT_TRUE(m_rec.OpenRecParaFile(f));
        ASSERT_TRUE(m_rec.MoveToCurrRec(f, index));
        f.Write(&Head(index, name), sizeof(tagRECPARAHEAD));
        f.Close();
    }
    // "index name text" for every record in file order; without a text (textAt < 0) "index name".
    std::string Listing() {
        CFile f;
        if (!m_rec.OpenRecParaFile(f))
            return "(none)";
        CStringArray names;
        CWordArray indices;
        const int n = m_rec.GetRecNameIndexArray(f, names, indices);
        std::string text;
        for (int i = 0; i < n; ++i) {
            tagRECPARAHEAD head{};
            std::vector<char> body((size_t)m_length + 1, 0);
            if (!m_rec.MoveToCurrRec(f, indices[i]) || f.Read(&head, sizeof head) != sizeof head ||
                f.Read(body.data(), (UINT)m_length) != (UINT)m_length)
                return text + "(unreadable)";
            text += (text.empty() ? "" : ", ") + std::to_string(indices[i]) + " " + (const char*)names[i];
            if (m_textAt >= 0)
                text += std::string(" ") + (body.data() + m_textAt);
        }
        return text;
    }

private:
    static tagRECPARAHEAD& Head(int index, const char* name) {
        static tagRECPARAHEAD head;
        head = tagRECPARAHEAD{};
        head.nIndex = index;
        std::strncpy(head.szName, name, sizeof head.szName - 1);
        return head;
    }
    CFileRecPara m_rec;
    int m_length;
    int m_textAt;
};

class CommandTargetTest : public PathDialogTest {};

// The type settings sheet of the output page, Change: Plotter is chosen, and while its settings are open
// another program changes the type file.
TEST_F(CommandTargetTest, TypeSettingsChangeTheTypeChosenOrNothingAndSayWhich) {
    struct Case {
        const char* name;
        std::function<void(RecordFile&)> meanwhile;
        const char* after;  // the type file afterwards
        const char* listed; // the list's entries afterwards
        bool told;
    };
    const Case cases[] = {
        {"nothing changes", nullptr, "0 Mill nc, 1 Other tap, 2 Laser dat", "Mill|Other|Laser", false},
        {"a type before it deleted", [](RecordFile& t) { t.Delete(0); }, "1 Other tap, 2 Laser dat",
         "Mill|Other|Laser", false},
        {"a type added", [](RecordFile& t) { t.Add("Router", "cnc"); },
         "0 Mill nc, 1 Other tap, 2 Laser dat, 3 Router cnc", "Mill|Other|Laser", false},
        {"it was deleted", [](RecordFile& t) { t.Delete(1); }, "0 Mill nc, 2 Laser dat", "Mill|Plotter|Laser",
         true},
        {"it was renamed", [](RecordFile& t) { t.Rename(1, "Plot B"); },
         "0 Mill nc, 1 Plot B plt, 2 Laser dat", "Mill|Plotter|Laser", true},
        // Its record index given to another type: the index alone would write over that one.
        {"it was deleted and its index taken by a new type",
         [](RecordFile& t) {
             t.Delete(2);
             t.Delete(1);
             ASSERT_EQ(t.Add("Cutter", "cut"), 1);
         },
         "0 Mill nc, 1 Cutter cut", "Mill|Plotter|Laser", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile typeFile(OUTFILETYPE_FILE, sizeof(tagTEXTFILEOUTSET), offsetof(tagTEXTFILEOUTSET, szExt));
        typeFile.Remove();
        typeFile.Add("Mill", "nc");
        typeFile.Add("Plotter", "plt");
        typeFile.Add("Laser", "dat");
        CPageOutDevice device;
        device.m_nOutKind = 0;
        device.m_bStdTextOut = 1;
        device.m_nTypeIndex = 0;
        device.m_strFileName = "part.dat";
        std::vector<MessageBoxRecord> boxes;
        std::string listed;
        RunSheet({&device}, [&](CPropertySheet& s) {
            CComboBox* types = (CComboBox*)device.GetDlgItem(IDC_OUTDEV_TYPE);
            ASSERT_EQ(types->GetCount(), 3);
            int plotter = -1;
            for (int i = 0; i < types->GetCount(); ++i) {
                CString text;
                types->GetLBText(i, text);
                if (text == "Plotter")
                    plotter = i;
            }
            ASSERT_GE(plotter, 0);
            Select(&device, IDC_OUTDEV_TYPE, plotter);
            OnNextModal<CSheetAddChange>([&](CSheetAddChange& sheet) {
                sheet.SetActivePage(4);
                Type(sheet.GetActivePage(), IDC_FILEOUT_EXT, "tap");
                Type(sheet.GetActivePage(), IDC_FILEOUT_NAME, "Other");
                if (c.meanwhile)
                    c.meanwhile(typeFile);
                Click(&sheet, IDC_SHEET_CHANGE);
            });
            ClearMessageBoxes();
            Click(&device, IDC_OUTDEV_TYPESET);
            boxes = MessageBoxes();
            for (int i = 0; i < types->GetCount(); ++i) {
                CString text;
                types->GetLBText(i, text);
                listed += (i ? "|" : "") + std::string(text);
            }
            Click(&s, IDCANCEL);
        });
        EXPECT_EQ(typeFile.Listing(), c.after);
        EXPECT_EQ(listed, c.listed);
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes[0].text.rfind("The type \"Plotter\" was not changed: another program", 0), 0u)
                << boxes[0].text;
        }
    }
}

} // namespace

namespace {

// A path kind whose template file the test names and whose design block is a short text.
class TextBlockPath : public CBasePath {
public:
    CString GetInitParaFileName() override { return "targetinitpath.cfg"; }
    int SaveDesignToFile(CFile& file, int) override {
        file.Write(m_text.data(), (UINT)m_text.size() + 1);
        return 1;
    }
    int ReadDesignToFile(CFile& file, int) override {
        char text[16] = {};
        file.Read(text, sizeof text - 1);
        m_text = text;
        return 1;
    }
    std::string m_text = "new";
};

// The template list, b chosen: Delete, Overwrite and OK act on template b by its record and name, or, where
// another program deleted or renamed it since the list was read, do nothing and say which template.
TEST_F(CommandTargetTest, TemplateCommandsActOnTheTemplateListedOrNothingAndSayWhich) {
    struct Case {
        const char* name;
        std::function<void(RecordFile&)> meanwhile;
        const char* afterDelete;
        const char* afterOverwrite;
        bool told;
    };
    const Case cases[] = {
        {"nothing changes", nullptr, "0 a a, 2 c c", "0 a a, 1 b new, 2 c c", false},
        {"a template before it deleted", [](RecordFile& t) { t.Delete(0); }, "2 c c", "1 b new, 2 c c",
         false},
        {"a template added", [](RecordFile& t) { t.Add("e", "e"); }, "0 a a, 2 c c, 3 e e",
         "0 a a, 1 b new, 2 c c, 3 e e", false},
        {"it was deleted", [](RecordFile& t) { t.Delete(1); }, "0 a a, 2 c c", "0 a a, 2 c c", true},
        {"it was renamed", [](RecordFile& t) { t.Rename(1, "b2"); }, "0 a a, 1 b2 b, 2 c c",
         "0 a a, 1 b2 b, 2 c c", true},
        {"it was deleted and its index taken by a new template",
         [](RecordFile& t) {
             t.Delete(2);
             t.Delete(1);
             ASSERT_EQ(t.Add("d", "d"), 1);
         },
         "0 a a, 1 d d", "0 a a, 1 d d", true},
    };
    const std::string tmplName = "The template \"b\" is no longer";
    for (const Case& c : cases)
        for (const int command : {IDC_TMPL_DELETE, IDC_TMPL_OVERWRITE, IDOK}) {
            SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(command));
            RecordFile templates("targetinitpath.tpl", PATH_TMPL_RECORD_LENGTH, 0);
            templates.Remove();
            for (const char* name : {"a", "b", "c"})
                templates.Add(name, name);
            const std::string before = "0 a a, 1 b b, 2 c c";
            TextBlockPath path;
            CDlgPathTmplList dlg;
            dlg.m_pTmplPath = &path;
            dlg.m_strTmplName = "b";
            std::vector<MessageBoxRecord> boxes;
            bool ended = false;
            OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
                Select(&d, IDC_TMPL_LIST, 1);
                if (c.meanwhile)
                    c.meanwhile(templates);
                ClearMessageBoxes();
                Click(&d, command);
                boxes = MessageBoxes();
                ended = d.HasEnded() != FALSE;
                if (!ended)
                    Click(&d, IDCANCEL);
            });
            dlg.DoModal();
            ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
            if (c.told) {
                EXPECT_EQ(boxes[0].text.rfind(tmplName, 0), 0u) << boxes[0].text;
            }
            if (command == IDC_TMPL_DELETE) {
                EXPECT_EQ(templates.Listing(), c.afterDelete);
            }
            if (command == IDC_TMPL_OVERWRITE) {
                EXPECT_EQ(templates.Listing(), c.afterOverwrite);
            }
            if (command == IDOK) {
                // The template read is b's, or none: the path keeps its values and the list stays open.
                EXPECT_EQ(path.m_text, c.told ? "new" : "b");
                EXPECT_EQ(ended, !c.told);
            }
        }
}

} // namespace

namespace {

// The laser cut dialog's configurations, "second" chosen: Change writes the values shown into that
// configuration, found by its record and name, or, where another program deleted or renamed it since the
// list was read, writes nothing and says which.
TEST_F(CommandTargetTest, ConfigurationChangeWritesTheConfigurationListedOrNothingAndSaysWhich) {
    struct Case {
        const char* name;
        std::function<void(RecordFile&)> meanwhile;
        const char* after;
        bool told;
    };
    const Case cases[] = {
        {"nothing changes", nullptr, "0 first, 1 second", false},
        {"a configuration before it deleted", [](RecordFile& t) { t.Delete(0); }, "1 second", false},
        {"it was deleted", [](RecordFile& t) { t.Delete(1); }, "0 first", true},
        {"it was renamed", [](RecordFile& t) { t.Rename(1, "other"); }, "0 first, 1 other", true},
        {"it was deleted and its index taken by a new configuration",
         [](RecordFile& t) {
             t.Delete(1);
             ASSERT_EQ(t.Add("third", ""), 1);
         },
         "0 first, 1 third", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile configs("lasercut.cfg", DLG_LASERCUT_SIZE, -1);
        configs.Remove();
        const Bytes third(DLG_LASERCUT_SIZE, 0);
        std::vector<MessageBoxRecord> boxes;
        CDlgLaserCut dlg;
        Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
            for (const char* name : {"first", "second"}) {
                Type(&d, IDC_PATHDLG_PRIORITY, name[0] == 'f' ? "1" : "2");
                d.m_comboConfig.SetWindowText(name);
                AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
                Click(&d, IDC_PATHDLG_TEMPLATE);
            }
            Select(&d, IDC_PATHDLG_CONFIG, 1);
            Type(&d, IDC_PATHDLG_PRIORITY, "7");
            if (c.meanwhile)
                c.meanwhile(configs);
            ClearMessageBoxes();
            AnswerNextPopupMenu(ID_PATHCONFIG_CHANGE);
            Click(&d, IDC_PATHDLG_TEMPLATE);
            boxes = MessageBoxes();
            Click(&d, IDCANCEL);
        });
        EXPECT_EQ(configs.Listing(), c.after);
        // The priority each configuration holds: second's is 7 only where it was changed.
        CFileRecPara rec;
        CString path = "lasercut.cfg";
        GetUserRecFileName(path);
        rec.SetRecParaFileName(path);
        rec.SetRecParaLength(DLG_LASERCUT_SIZE);
        CFile file;
        ASSERT_TRUE(rec.OpenRecParaFile(file));
        CStringArray names;
        CWordArray indices;
        const int n = rec.GetRecNameIndexArray(file, names, indices);
        for (int i = 0; i < n; ++i) {
            CDlgLaserCut reader;
            ASSERT_TRUE(rec.MoveToCurrRec(file, indices[i]));
            tagRECPARAHEAD head{};
            file.Read(&head, sizeof head);
            if (names[i] == "third") {
                Bytes payload(DLG_LASERCUT_SIZE);
                file.Read(payload.data(), (UINT)payload.size());
                EXPECT_EQ(payload, third) << "the other program's configuration was written over";
                continue;
            }
            reader.ReadPara(file);
            const int expected = names[i] == "first" ? 1 : names[i] == "second" ? 7 : 2;
            EXPECT_EQ(reader.m_nPriority, expected) << (const char*)names[i];
        }
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes[0].text.rfind("The configuration \"second\" was not changed: another program", 0),
                      0u)
                << boxes[0].text;
        }
    }
}

} // namespace
