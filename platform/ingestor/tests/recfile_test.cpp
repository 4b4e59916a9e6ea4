#include "filesizelimit.h"
#include "ingestortest.h"
#include "killedsave.h"
#include "programsatonce.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

constexpr int PAYLOAD = 12;

class RecFileTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        Use("laserpower.cfg", PAYLOAD);
    }
    void Use(const char* name, int length) {
        m_rec.SetRecParaFileName(Path(name));
        m_rec.SetRecParaLength(length);
        m_rec.OpenRecParaFile(m_file);
    }
    // What a dialog does to save a named set: add a record, then write index, name and payload.
    int Save(const char* name, BYTE fill) {
        m_rec.OpenRecParaFile(m_file);
        const int index = m_rec.AddNewRec(m_file);
        WriteRecord(index, name, fill);
        return index;
    }
    void WriteRecord(int index, const char* name, BYTE fill, int length = PAYLOAD) {
        WriteRecordTo(m_file, index, name, fill, length);
    }
    static void WriteRecordTo(CFile& file, int index, const char* name, BYTE fill, int length = PAYLOAD) {
        char field[RECPARA_NAME_LENGTH] = {};
        strncpy(field, name, RECPARA_NAME_LENGTH - 1);
        const int32_t index32 = index;
        file.Write(&index32, 4);
        file.Write(field, sizeof field);
        const std::vector<BYTE> payload((size_t)length, fill);
        file.Write(payload.data(), (UINT)payload.size());
    }
    enum class Change { add, overwrite, remove };
    // One change saved as a dialog saves it: through a copy that Close puts in place. False when a step
    // failed, by its result or by an exception.
    bool SaveThroughCopy(Change change, int index, BYTE fill) {
        CSaveFile file;
        try {
            if (!m_rec.OpenRecParaFile(file) && change != Change::add)
                return false;
            switch (change) {
            case Change::add:
                index = m_rec.AddNewRec(file);
                if (index < 0)
                    return false;
                WriteRecordTo(file, index, "added", fill);
                break;
            case Change::overwrite:
                if (!m_rec.MoveToCurrRec(file, index))
                    return false;
                WriteRecordTo(file, index, "changed", fill);
                break;
            case Change::remove:
                if (!m_rec.RemoveRec(file, index))
                    return false;
                break;
            }
            file.Close();
            return true;
        } catch (CFileException* e) {
            e->Delete();
            return false;
        }
    }
    // Files in the program folder whose name ends in ".~sav": copies a save left behind.
    int LeftCopies() const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_native))
            n += entry.path().string().ends_with(".~sav");
        return n;
    }
    // Reads a set back as a dialog recalls it.
    std::vector<BYTE> Recall(int index) {
        std::vector<BYTE> bytes(sizeof(tagRECPARAHEAD) + PAYLOAD);
        m_rec.OpenRecParaFile(m_file);
        if (!m_rec.MoveToCurrRec(m_file, index))
            return {};
        bytes.resize(m_file.Read(bytes.data(), (UINT)bytes.size()));
        return std::vector<BYTE>(bytes.begin() + sizeof(tagRECPARAHEAD), bytes.end());
    }
    std::vector<std::pair<CString, WORD>> List() {
        CStringArray names;
        CWordArray indices;
        m_rec.OpenRecParaFile(m_file);
        const int n = m_rec.GetRecNameIndexArray(m_file, names, indices);
        EXPECT_EQ(n, names.GetSize());
        std::vector<std::pair<CString, WORD>> out;
        for (int i = 0; i < n; i++)
            out.push_back({names[i], indices[i]});
        return out;
    }
    static std::vector<std::pair<CString, WORD>> L(std::initializer_list<std::pair<const char*, WORD>> items) {
        std::vector<std::pair<CString, WORD>> out;
        for (const auto& [name, index] : items)
            out.push_back({CString(name), index});
        return out;
    }

    CFileRecPara m_rec;
    CFile m_file;
};

TEST_F(RecFileTest, AMissingFileIsEmptyAndAddingCreatesIt) {
    EXPECT_FALSE(m_file.IsOpen());
    EXPECT_TRUE(List().empty());
    const int index = m_rec.AddNewRec(m_file);
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(m_file.IsOpen());
    EXPECT_EQ(m_file.GetPosition(), sizeof(tagRECPARAFILEHEAD));
    WriteRecord(index, "first", 0x11);
    m_file.Close();

    const std::vector<BYTE> bytes = Bytes("laserpower.cfg");
    ASSERT_EQ(bytes.size(), sizeof(tagRECPARAFILEHEAD) + sizeof(tagRECPARAHEAD) + PAYLOAD);
    EXPECT_EQ(memcmp(bytes.data(), "RECPARA1", 8), 0);
    EXPECT_EQ(bytes[8], PAYLOAD); // the payload length at offset 8
    EXPECT_EQ(List(), L({{"first", 0}}));
}

TEST_F(RecFileTest, RemovingKeepsTheOtherIndices) {
    EXPECT_EQ(Save("one", 1), 0);
    EXPECT_EQ(Save("two", 2), 1);
    EXPECT_EQ(Save("three", 3), 2);
    m_rec.OpenRecParaFile(m_file);
    EXPECT_TRUE(m_rec.RemoveRec(m_file, 1));
    EXPECT_FALSE(m_rec.RemoveRec(m_file, 1));
    EXPECT_EQ(List(), L({{"one", 0}, {"three", 2}}));
    EXPECT_EQ(Recall(2), std::vector<BYTE>(PAYLOAD, 3));
    EXPECT_EQ(Recall(0), std::vector<BYTE>(PAYLOAD, 1));
    EXPECT_EQ(Save("four", 4), 3);
    EXPECT_EQ(List(), L({{"one", 0}, {"three", 2}, {"four", 3}}));
}

TEST_F(RecFileTest, NamesUpToSixtyThreeCharactersComeBackWhole) {
    const std::string name63(63, 'N');
    const int index = Save(name63.c_str(), 9);
    EXPECT_EQ(List(), L({{name63.c_str(), (WORD)index}}));
}

TEST_F(RecFileTest, ACutLastRecordIsIgnoredAndOverwritten) {
    Save("one", 1);
    Save("two", 2);
    m_file.Close();
    std::vector<BYTE> bytes = Bytes("laserpower.cfg");
    const size_t whole = bytes.size();
    bytes.erase(bytes.end() - 5, bytes.end()); // the second record cut short
    Put("laserpower.cfg", bytes);
    EXPECT_EQ(List(), L({{"one", 0}}));
    EXPECT_EQ(Save("again", 7), 1);
    m_file.Close();
    EXPECT_EQ(Bytes("laserpower.cfg").size(), whole);
    EXPECT_EQ(List(), L({{"one", 0}, {"again", 1}}));
}

TEST_F(RecFileTest, AFileOfAnotherRecordLengthIsLeftUntouched) {
    Save("one", 1);
    m_file.Close();
    const std::vector<BYTE> before = Bytes("laserpower.cfg");
    Use("laserpower.cfg", PAYLOAD + 4);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(m_rec.AddNewRec(m_file), -1);
    WriteRecord(0, "lost", 5, PAYLOAD + 4); // the caller writes as always; nothing reaches the file
    EXPECT_FALSE(m_rec.MoveToCurrRec(m_file, 0));
    WriteRecord(0, "lost", 5, PAYLOAD + 4);
    EXPECT_FALSE(m_rec.RemoveRec(m_file, 0));
    m_file.Close();
    EXPECT_EQ(Bytes("laserpower.cfg"), before);

    Put("other.cfg", {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}); // not a record file at all
    Use("other.cfg", PAYLOAD);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(m_rec.AddNewRec(m_file), -1);
    m_file.Close();
    EXPECT_EQ(Bytes("other.cfg").size(), 8u);
}

TEST_F(RecFileTest, IndicesStayWithinSixteenBits) {
    // A file whose records use 65535 and 0: the next index is the lowest free one.
    std::vector<BYTE> bytes;
    tagRECPARAFILEHEAD head{};
    memcpy(head.szMagic, "RECPARA1", 8);
    head.dwRecLength = PAYLOAD;
    AppendBytes(bytes, head);
    for (int32_t index : {65535, 0, 70000}) { // 70000 only a damaged file holds: not listed, kept
        tagRECPARAHEAD rec{};
        rec.nIndex = index;
        snprintf(rec.szName, sizeof rec.szName, "r%d", index);
        AppendBytes(bytes, rec);
        bytes.insert(bytes.end(), PAYLOAD, 0);
    }
    Put("laserpower.cfg", bytes);
    EXPECT_EQ(List(), L({{"r65535", 65535}, {"r0", 0}}));
    EXPECT_EQ(Save("next", 1), 1);
    EXPECT_EQ(Save("next", 2), 2);
    m_file.Close();
    EXPECT_EQ(Bytes("laserpower.cfg").size(), bytes.size() + 2 * (sizeof(tagRECPARAHEAD) + PAYLOAD));
}

TEST_F(RecFileTest, SavesThroughACopyWriteTheBytesOfAnInPlaceChange) {
    // The same changes, in place on one file and through copies on another, give the same bytes.
    for (BYTE fill : {1, 2, 3})
        Save("added", fill);
    m_rec.OpenRecParaFile(m_file);
    ASSERT_TRUE(m_rec.MoveToCurrRec(m_file, 1));
    WriteRecord(1, "changed", 9);
    ASSERT_TRUE(m_rec.RemoveRec(m_file, 0));
    Save("added", 4);
    m_file.Close();

    Use("copied.cfg", PAYLOAD);
    m_file.Close();
    for (BYTE fill : {1, 2, 3})
        EXPECT_TRUE(SaveThroughCopy(Change::add, -1, fill));
    EXPECT_TRUE(SaveThroughCopy(Change::overwrite, 1, 9));
    EXPECT_TRUE(SaveThroughCopy(Change::remove, 0, 0));
    EXPECT_TRUE(SaveThroughCopy(Change::add, -1, 4));
    EXPECT_EQ(Bytes("copied.cfg"), Bytes("laserpower.cfg"));
    EXPECT_EQ(LeftCopies(), 0);

    // What cannot be changed leaves the file alone and says so.
    const std::vector<BYTE> before = Bytes("copied.cfg");
    EXPECT_FALSE(SaveThroughCopy(Change::overwrite, 0, 5)); // removed above
    EXPECT_FALSE(SaveThroughCopy(Change::remove, 0, 0));
    Use("copied.cfg", PAYLOAD + 4); // another payload length: not ours to add to
    EXPECT_FALSE(SaveThroughCopy(Change::add, -1, 5));
    EXPECT_EQ(Bytes("copied.cfg"), before);
    EXPECT_EQ(LeftCopies(), 0);
}

TEST_F(RecFileTest, ASaveThatFailsMidwayLeavesTheFileAsItWas) {
    for (BYTE fill : {1, 2, 3})
        Save("one", fill);
    m_file.Close();
    const std::vector<BYTE> before = Bytes("laserpower.cfg");
    ASSERT_EQ(before.size(), 16u + 3 * 80u);
    struct Case {
        Change change;
        int index;
        rlim_t limit; // a full disk: the copy fails below the file's size, the change above it
    } const cases[] = {
        {Change::add, -1, 100},   {Change::add, -1, 256 + 40}, {Change::overwrite, 1, 100},
        {Change::remove, 0, 100}, {Change::overwrite, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << (int)c.change << ", limit " << c.limit);
        {
            FileSizeLimit full(c.limit);
            EXPECT_FALSE(SaveThroughCopy(c.change, c.index, 7));
        }
        EXPECT_EQ(Bytes("laserpower.cfg"), before);
        EXPECT_EQ(LeftCopies(), 0);
        EXPECT_EQ(List(), L({{"one", 0}, {"one", 1}, {"one", 2}}));
        m_file.Close();
    }
    EXPECT_TRUE(SaveThroughCopy(Change::add, -1, 7)); // with room the same save goes through
    EXPECT_EQ(List(), L({{"one", 0}, {"one", 1}, {"one", 2}, {"added", 3}}));
}

// A record file with a second name is saved by writing into it; a save that adds twenty records of 4 KB is
// killed at a write of a block, after its last block or before its old bytes are let go: opened again as the
// dialogs open it (read and write), the file lists the one record it had, never a part of the save.
TEST_F(RecFileTest, ARecordFileCutMidSaveListsTheOldOrTheNewRecords) {
    constexpr int kLarge = 4000;
    Use("large.cfg", kLarge);
    const int first = m_rec.AddNewRec(m_file);
    WriteRecord(first, "first", 1, kLarge);
    m_file.Close();
    ASSERT_EQ(::link(Native("large.cfg").c_str(), Native("large.2").c_str()), 0);
    const std::vector<BYTE> before = Bytes("large.cfg");
    const std::pair<const char*, int> steps[] = {{"write", 1}, {"write", 2}, {"write synced", 1}, {"aside removed", 1}};
    for (const auto& [step, nth] : steps) {
        SCOPED_TRACE(testing::Message() << "killed at " << step << " " << nth);
        const bool killed = KilledAtNamedStep(step, nth, [&] {
            CSaveFile file;
            m_rec.OpenRecParaFile(file);
            for (int i = 0; i < 20; ++i)
                WriteRecordTo(file, m_rec.AddNewRec(file), "added", (BYTE)(i + 2), kLarge);
            file.Close();
        });
        EXPECT_TRUE(killed);
        CStringArray names;
        CWordArray indices;
        CFile opened;
        ASSERT_TRUE(m_rec.OpenRecParaFile(opened));
        const int n = m_rec.GetRecNameIndexArray(opened, names, indices);
        EXPECT_EQ(n, 1);
        opened.Close();
        EXPECT_EQ(Bytes("large.cfg"), before);
    }
}

TEST_F(RecFileTest, UserRecordFilesLieInTheLanguageFolder) {
    CString name = "laseroutset.cfg";
    GetUserRecFileName(name);
    EXPECT_EQ(name, Path("laseroutset.cfg")); // no language chosen yet

    const int32_t block10[4] = {128, 30, 2, 0};
    CString sys;
    GetSystemParaFileName(sys);
    ASSERT_TRUE(WriteSystemPara(sys, 10, block10));
    name = "laseroutset.cfg";
    GetUserRecFileName(name);
    EXPECT_EQ(name, Path("English\\laseroutset.cfg"));

    for (const char* outside : {"..\\escape.cfg", "C:\\abs.cfg", "\\root.cfg", "a|b.cfg", ""}) {
        name = outside;
        GetUserRecFileName(name);
        EXPECT_TRUE(name.IsEmpty()) << outside;
    }
}

} // namespace

namespace {

// Programs that each add records to one record file at once (as two dialogs of two programs save named
// sets), on a file that is there and on one not made yet: every add answered with an index is listed with
// its name afterwards.
TEST_F(RecFileTest, ProgramsAddingRecordsToOneFileKeepEveryAdd) {
    constexpr int kAdds = 15;
    for (const int programs : {2, 4})
        for (const bool made : {true, false}) {
            const std::string what =
                std::to_string(programs) + (made ? " programs: " : " programs, no file yet: ");
            const CString file = Path("shared.cfg");
            DeleteFile(file);
            if (made) {
                Use("shared.cfg", PAYLOAD);
                ASSERT_TRUE(SaveThroughCopy(Change::add, 0, 1)) << what;
            }
            const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [&](int program) {
                CFileRecPara rec;
                rec.SetRecParaFileName(file);
                rec.SetRecParaLength(PAYLOAD);
                std::string report;
                for (int i = 0; i < kAdds; ++i) {
                    const std::string name = "p" + std::to_string(program) + "-" + std::to_string(i);
                    try {
                        CSaveFile copy;
                        rec.OpenRecParaFile(copy); // a missing file is made by the add
                        const int index = rec.AddNewRec(copy);
                        if (index < 0)
                            continue;
                        WriteRecordTo(copy, index, name.c_str(), (BYTE)program);
                        copy.Close();
                        report += std::to_string(index) + " " + name + "\n";
                    } catch (CException* e) {
                        e->Delete();
                    }
                }
                return report;
            });
            ASSERT_EQ(run.whyNot, "") << what;
            std::map<int, std::string> answered;
            for (const std::string& report : run.reports) {
                std::istringstream in(report);
                int index;
                std::string name;
                while (in >> index >> name)
                    EXPECT_TRUE(answered.emplace(index, name).second)
                        << what << "index " << index << " given twice";
            }
            EXPECT_EQ(answered.size(), size_t(programs * kAdds)) << what;
            CFileRecPara rec;
            rec.SetRecParaFileName(file);
            rec.SetRecParaLength(PAYLOAD);
            CFile opened;
            ASSERT_TRUE(rec.OpenRecParaFile(opened)) << what;
            CStringArray names;
            CWordArray indices;
            rec.GetRecNameIndexArray(opened, names, indices);
            std::map<int, std::string> listed;
            for (INT_PTR i = 0; i < indices.GetSize(); ++i)
                listed[indices[i]] = std::string(names[i]);
            for (const auto& [index, name] : answered)
                EXPECT_EQ(listed[index], name)
                    << what << "the add answered with index " << index << " is lost";
            EXPECT_EQ(listed.size(), answered.size() + (made ? 1 : 0)) << what;
            opened.Close();
            m_file.Abort();
        }
}

} // namespace
