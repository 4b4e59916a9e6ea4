#include "wintestdir.h"
#include "winport/savefile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

using ArchiveTest = WinTestDir;

// Pointers other than texts, and `long` (32 bits on Windows, 64 here), have no archive form.
template <typename A, typename V> concept Storable = requires(A& ar, V v) { ar << v; };
template <typename A, typename V> concept Loadable = requires(A& ar, V& v) { ar >> v; };
static_assert(!Storable<CArchive, int*> && !Storable<CArchive, long> && !Loadable<CArchive, long>);
static_assert(Storable<CArchive, LONG> && Storable<CArchive, DWORD> && Storable<CArchive, LONGLONG>);
static_assert(Storable<CArchive, const char*> && Loadable<CArchive, CString>);

namespace {
std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? (std::streamoff)in.tellg() : 0;
    std::vector<BYTE> bytes((size_t)std::max<std::streamoff>(size, 0));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)bytes.size());
    bytes.resize((size_t)in.gcount());
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// n bytes that repeat only over long stretches, so that a byte out of place shows.
std::vector<BYTE> Pattern(size_t n, size_t mul, size_t div) {
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = BYTE(i * mul + i / div);
    return bytes;
}
} // namespace

TEST_F(ArchiveTest, ValuesAndStringsHaveTheirFixedLayout) {
    {
        CFile f("T:\\v.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << (BYTE)0x12 << (WORD)0x3456 << (short)-2 << (int)-3 << (LONG)0x01020304 << (DWORD)0xA0B0C0D0;
        ar << 1.5f << 2.0 << true << "ab" << CString();
        ar.Close();
    }
    const std::vector<BYTE> want = {
        0x12,                                           // BYTE
        0x56, 0x34,                                     // WORD
        0xFE, 0xFF,                                     // short
        0xFD, 0xFF, 0xFF, 0xFF,                         // int
        0x04, 0x03, 0x02, 0x01,                         // LONG
        0xD0, 0xC0, 0xB0, 0xA0,                         // DWORD
        0x00, 0x00, 0xC0, 0x3F,                         // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // double 2.0
        0x01,                                           // bool
        0x02, 'a', 'b',                                 // CString, short form
        0x00,                                           // empty CString
    };
    EXPECT_EQ(ReadBytes(Native("v.bin")), want);

    CFile f("T:\\v.bin", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    BYTE b;
    WORD w;
    short s;
    int i;
    LONG l;
    DWORD d;
    float fl;
    double db;
    bool bo;
    CString s1, s2;
    ar >> b >> w >> s >> i >> l >> d >> fl >> db >> bo >> s1 >> s2;
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(l, 0x01020304);
    EXPECT_EQ(d, 0xA0B0C0D0u);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(db, 2.0);
    EXPECT_TRUE(bo);
    EXPECT_STREQ(s1, "ab");
    EXPECT_TRUE(s2.IsEmpty());
    EXPECT_TRUE(ThrowsPointer<CArchiveException>([&] { ar >> b; })); // the end of the data
}

TEST_F(ArchiveTest, CountsAndLongStringsBelowAndAboveTheirMarkers) {
    const struct {
        DWORD count;
        std::vector<BYTE> bytes;
    } counts[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const auto& c : counts) {
        {
            CFile f("T:\\c.bin", CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            ar.WriteCount(c.count);
        }
        EXPECT_EQ(ReadBytes(Native("c.bin")), c.bytes) << c.count;
        CFile f("T:\\c.bin", CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }

    const struct {
        int length;
        std::vector<BYTE> prefix;
    } strings[] = {
        {0xFE, {0xFE}},
        {0xFF, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : strings) {
        const CString text('x', c.length);
        {
            CFile f("T:\\s.bin", CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            ar << text;
        }
        const std::vector<BYTE> bytes = ReadBytes(Native("s.bin"));
        ASSERT_EQ(bytes.size(), c.prefix.size() + size_t(c.length));
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
        CFile f("T:\\s.bin", CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, text);
    }
}

TEST_F(ArchiveTest, ArraysSerializeAsCountThenRawElements) {
    CWordArray words;
    words.Add(1);
    words.Add(0x0203);
    CDWordArray big;
    big.SetSize(0x10000);
    big[0xFFFF] = 0xDEADBEEF;
    CStringArray names;
    names.Add("a");
    {
        CFile f("T:\\arr.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        words.Serialize(ar);
        big.Serialize(ar);
        names.Serialize(ar);
    }
    const std::vector<BYTE> bytes = ReadBytes(Native("arr.bin"));
    const std::vector<BYTE> head = {0x02, 0x00, 0x01, 0x00, 0x03, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00};
    ASSERT_EQ(bytes.size(), head.size() + 0x10000 * 4 + 4);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + head.size()), head);
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - 8, bytes.end()),
              (std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE, 0x01, 0x00, 0x01, 'a'}));

    CFile f("T:\\arr.bin", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CWordArray words2;
    CDWordArray big2;
    CStringArray names2;
    words2.Serialize(ar);
    big2.Serialize(ar);
    names2.Serialize(ar);
    EXPECT_EQ(words2[1], 0x0203);
    EXPECT_EQ(big2.GetSize(), 0x10000);
    EXPECT_EQ(big2[0xFFFF], 0xDEADBEEFu);
    EXPECT_STREQ(names2[0], "a");
    // GetFile hands back the bytes read ahead: the file stands at the archive's end.
    EXPECT_EQ(ar.GetFile()->GetPosition(), bytes.size());
}

TEST_F(ArchiveTest, DamagedCountsFailWithoutHugeAllocations) {
    {
        CFile f("T:\\bad.bin", CFile::modeCreate | CFile::modeWrite);
        const BYTE bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02};
        f.Write(bytes, sizeof bytes);
    }
    CFile f("T:\\bad.bin", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CDWordArray arr;
    EXPECT_TRUE(ThrowsPointer<CArchiveException>([&] { arr.Serialize(ar); }));
}

// Runs written from where they lie (WriteHeld) come out in order with the buffered bytes around them, in a
// file of the class itself and in a CSaveFile (gathered writes, more pieces than one call takes, runs past
// the buffer) and in another derived file (each piece through its Write).
TEST_F(ArchiveTest, HeldRunsAreWrittenInOrderWithTheBufferedBytes) {
    const std::vector<BYTE> source = Pattern(300000, 7, 251);
    const auto write = [&](CFile& f, std::vector<BYTE>& want) {
        CArchive ar(&f, CArchive::store, 1 << 16);
        size_t at = 0;
        const auto held = [&](size_t n) {
            ar.WriteHeld(source.data() + at, (UINT)n);
            want.insert(want.end(), source.begin() + (long)at, source.begin() + (long)(at + n));
            at = (at + n) % (source.size() - 100000);
        };
        for (int k = 0; k < 3000; ++k) { // 1 100 bytes each: more than 1 024 pieces before the buffer's worth
            held(1100);
            if (k % 3 == 0) {
                ar << (DWORD)k;
                want.insert(want.end(), {BYTE(k), BYTE(k >> 8), 0, 0});
            }
        }
        for (size_t n : {size_t(10), size_t(1023), size_t(1024), size_t(40000), size_t(65535), size_t(65536), size_t(99999)}) {
            held(n);
            ar << (BYTE)0xEE;
            want.push_back(0xEE);
        }
        held(5000);
        ar.Close();
    };
    enum Kind { plain, saved, stdio };
    for (Kind kind : {plain, saved, stdio}) {
        std::vector<BYTE> want;
        {
            std::unique_ptr<CFile> f = kind == stdio   ? std::make_unique<CStdioFile>()
                                       : kind == saved ? std::unique_ptr<CFile>(std::make_unique<CSaveFile>())
                                                       : std::make_unique<CFile>();
            ASSERT_TRUE(f->Open("T:\\held.bin", CFile::modeCreate | CFile::modeWrite | (kind == stdio ? CFile::typeBinary : 0)));
            write(*f, want);
            f->Close(); // a CSaveFile puts its bytes in the target's place only here
        }
        EXPECT_EQ(ReadBytes(Native("held.bin")), want) << kind;
    }
}

// Past a few MB of held runs (or past the piece limit of one call), a plain file is handed what reaches the
// last aligned place in it and the rest waits in the archive, its buffered bytes moved to the front of the
// buffer. Whatever the file's position when the archive starts, the buffer's size and the mix of runs and
// values, the file holds every byte in order, and GetFile leaves the file where the bytes so far end.
TEST_F(ArchiveTest, GatheredWritesCutAtAlignedPlacesKeepTheBytesInOrder) {
    const std::vector<BYTE> source = Pattern(100000, 11, 253);
    const size_t runs[] = {1024, 3500, 9800, 14000, 70, 1, 65536, 33333, 1025};
    for (int bufferBytes : {1 << 20, 1 << 16, 5000})
        for (size_t head : {size_t(0), size_t(777), size_t(65535)}) {
            std::vector<BYTE> want(head, 0x5A);
            {
                CFile f("T:\\aligned.bin", CFile::modeCreate | CFile::modeWrite);
                if (head)
                    f.Write(want.data(), (UINT)head);
                CArchive ar(&f, CArchive::store, bufferBytes);
                size_t at = 0;
                // With the large buffer, about 5.1 MB: past one gathered write of 4 MB. The smaller buffers fill,
                // or meet a run larger than themselves, long before.
                const int values = bufferBytes == 1 << 20 ? 360 : 120;
                for (int k = 0; k < values; ++k) {
                    const size_t n = runs[(size_t)k % std::size(runs)];
                    ar.WriteHeld(source.data() + at, (UINT)n);
                    want.insert(want.end(), source.begin() + (long)at, source.begin() + (long)(at + n));
                    at = (at + n * 7) % (source.size() - 66000);
                    ar << (DWORD)k;
                    want.insert(want.end(), {BYTE(k), BYTE(k >> 8), 0, 0});
                    if (k == 70 || k == 300) {
                        CFile* file = ar.GetFile();
                        ASSERT_EQ(file->GetPosition(), (ULONGLONG)want.size()) << bufferBytes << " " << head;
                        file->Write("xyz", 3);
                        want.insert(want.end(), {'x', 'y', 'z'});
                    }
                }
                ar.Close();
            }
            EXPECT_EQ(ReadBytes(Native("aligned.bin")), want) << bufferBytes << " " << head;
        }
}

// WriteGatherTo: a plain file writes up to the last multiple of the boundary the pieces reach, or all of them
// when they reach none; a derived file writes all; a file that cannot be written throws.
TEST_F(ArchiveTest, GatherToABoundaryWritesAsFarAsTheLastAlignedPlace) {
    std::vector<char> bytes(9000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 5 + 1);
    const CFile::GatherPiece pieces[] = {{bytes.data(), 3000}, {bytes.data() + 3000, 3000}, {bytes.data() + 6000, 3000}};
    struct Case {
        size_t start, boundary, written;
    } cases[] = {{100, 4096, 8092}, {0, 4096, 8192}, {0, 3000, 9000}, {5000, 65536, 9000}, {8192, 4096, 8192}};
    for (const Case& c : cases)
        for (bool derived : {false, true}) {
            std::unique_ptr<CFile> f = derived ? std::make_unique<CStdioFile>() : std::make_unique<CFile>();
            ASSERT_TRUE(f->Open("T:\\to.bin", CFile::modeCreate | CFile::modeWrite | (derived ? CFile::typeBinary : 0)));
            std::vector<char> lead(c.start, 'L');
            if (!lead.empty())
                f->Write(lead.data(), (UINT)lead.size());
            const size_t done = f->WriteGatherTo(pieces, std::size(pieces), c.boundary);
            EXPECT_EQ(done, derived ? 9000 : c.written) << c.start << " " << c.boundary;
            f->Close();
            std::vector<BYTE> want(lead.begin(), lead.end());
            want.insert(want.end(), bytes.begin(), bytes.begin() + (long)done);
            EXPECT_EQ(ReadBytes(Native("to.bin")), want) << c.start << " " << c.boundary << " " << derived;
        }
    CFile readOnly("T:\\to.bin", CFile::modeRead);
    EXPECT_THROW(
        {
            try {
                readOnly.WriteGatherTo(pieces, std::size(pieces), 4096);
            } catch (CFileException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST_F(ArchiveTest, StraightReadsGiveTheBytesOfPlainReads) {
    const std::vector<BYTE> source = Pattern(500000, 13, 241);
    WriteBytes(Native("straight.bin"), source);
    // Runs around the read-ahead (256) and the straight-run threshold (1 024), within and past the buffer
    // (64 KB), each after a few small values read plainly; the counts of the rest are checked on the way.
    const size_t runs[] = {10, 255, 256, 257, 1023, 1024, 1025, 5000, 12345, 65535, 65536, 70000};
    for (bool derived : {false, true}) {
        std::unique_ptr<CFile> f = derived ? std::make_unique<CStdioFile>() : std::make_unique<CFile>();
        ASSERT_TRUE(f->Open("T:\\straight.bin", CFile::modeRead | (derived ? CFile::typeBinary : 0)));
        CArchive ar(f.get(), CArchive::load, 1 << 16);
        size_t at = 0;
        std::vector<BYTE> got;
        for (int round = 0; round < 2; ++round)
            for (size_t n : runs) {
                for (int k = 0; k < 3; ++k) {
                    WORD w = 0;
                    ar >> w;
                    ASSERT_EQ(w, WORD(source[at] | source[at + 1] << 8)) << derived << " " << n;
                    at += 2;
                }
                ar.CheckBytesLeft(source.size() - at);
                got.assign(n, 0);
                ASSERT_EQ(ar.ReadStraight(got.data(), (UINT)n), n);
                ASSERT_TRUE(std::equal(got.begin(), got.end(), source.begin() + (long)at)) << derived << " " << n;
                at += n;
            }
        int cause = -1;
        try {
            ar.CheckBytesLeft(source.size() - at + 1);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CArchiveException::endOfFile) << derived;
        // The file stands where the archive stopped once it gives the bytes read ahead back.
        EXPECT_EQ(ar.GetFile()->GetPosition(), (ULONGLONG)at) << derived;
        // Past the end, a straight read gives what is left.
        got.assign(source.size(), 0);
        EXPECT_EQ(ar.ReadStraight(got.data(), (UINT)got.size()), source.size() - at) << derived;
        EXPECT_TRUE(std::equal(source.begin() + (long)at, source.end(), got.begin())) << derived;
    }
}

TEST_F(ArchiveTest, PlainReadsGiveTheFileInOrderAsTheFillsGrow) {
    const std::vector<BYTE> source = Pattern(600000, 7, 251);
    WriteBytes(Native("plain.bin"), source);
    // Buffers below, at and above the first fill (16 KB); values and runs of many sizes, the file's position
    // checked now and then (the bytes read ahead go back) and reading going on after it.
    for (int bufferSize : {128, 4096, 16384, 1 << 16, 1 << 20}) {
        CFile f;
        ASSERT_TRUE(f.Open("T:\\plain.bin", CFile::modeRead));
        CArchive ar(&f, CArchive::load, bufferSize);
        const size_t runs[] = {1, 3, 100, 5000, 16383, 16385, 40000, (size_t)bufferSize - 1, (size_t)bufferSize + 5};
        size_t at = 0;
        std::vector<BYTE> got;
        for (int round = 0; at < source.size(); ++round) {
            DWORD d = 0;
            if (at + 4 <= source.size()) {
                ar >> d;
                ASSERT_EQ(d, DWORD(source[at] | source[at + 1] << 8 | source[at + 2] << 16 | (DWORD)source[at + 3] << 24))
                    << bufferSize << " " << at;
                at += 4;
            }
            const size_t n = std::min(runs[round % std::size(runs)], source.size() - at);
            got.assign(n, 0);
            ASSERT_EQ(ar.Read(got.data(), (UINT)n), n) << bufferSize << " " << at;
            ASSERT_TRUE(std::equal(got.begin(), got.end(), source.begin() + (long)at)) << bufferSize << " " << at;
            at += n;
            if (round % 5 == 4) {
                ASSERT_EQ(ar.GetFile()->GetPosition(), (ULONGLONG)at) << bufferSize;
            }
        }
        BYTE past = 0;
        EXPECT_EQ(ar.Read(&past, 1), 0u) << bufferSize;
        EXPECT_EQ(ar.GetFile()->GetPosition(), (ULONGLONG)source.size()) << bufferSize;
    }
}
