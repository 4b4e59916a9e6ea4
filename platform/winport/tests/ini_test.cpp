#include "wintestdir.h"
#include "winport/keptpages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>
#include <malloc.h>
#include <unistd.h>
#include <sstream>

using IniTest = WinTestDir;

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST_F(IniTest, ReadsWithTheWindowsRules) {
    std::ofstream(Native("p.ini")) << "[System]\r\n"
                                      "  LogFile = 1  \r\n"
                                      "Name=\"quoted text\"\r\n"
                                      "Neg=-12abc\r\n"
                                      "Empty=\r\n"
                                      "[ Other ]\n"
                                      "key=other\n";
    const struct {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        const char* want;
        DWORD ret;
    } cases[] = {
        {"system", "LOGFILE", "d", 64, "1", 1},           // names without case, value trimmed
        {"System", "Name", "", 64, "quoted text", 11},   // quotes removed
        {"System", "Name", "", 6, "quote", 5},           // cut to size - 1
        {"System", "Missing", "dflt  ", 64, "dflt", 4},  // default with its trailing blanks stripped
        {"System", "Missing", nullptr, 64, "", 0},
        {"Nowhere", "LogFile", "d", 64, "d", 1},
        {"Other", "key", "", 64, "other", 5},            // a bracketed name is trimmed too
        {"System", "Empty", "d", 64, "", 0},
    };
    char buf[64];
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, "T:\\P.INI"), c.ret) << c.key;
        EXPECT_STREQ(buf, c.want) << c.key;
    }
    EXPECT_EQ(GetPrivateProfileInt("System", "LogFile", 7, "T:\\p.ini"), 1u);
    EXPECT_EQ((int)GetPrivateProfileInt("System", "Neg", 7, "T:\\p.ini"), -12);
    EXPECT_EQ(GetPrivateProfileInt("System", "Empty", 7, "T:\\p.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("System", "Name", 7, "T:\\p.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("System", "Missing", 7, "T:\\p.ini"), 7u);

    // Name lists: zero-separated, one more zero at the end, cut with two zeros.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, 64, "T:\\p.ini"), 13u);
    EXPECT_EQ(std::string(buf, 14), std::string("System\0Other\0", 13) + '\0');
    EXPECT_EQ(GetPrivateProfileString("System", nullptr, "", buf, 64, "T:\\p.ini"), 23u);
    EXPECT_EQ(std::string(buf, 23), std::string("LogFile\0Name\0Neg\0Empty\0", 23));
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 5, "T:\\p.ini"), 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("Sys\0\0", 5));
}

TEST_F(IniTest, WritesInPlaceCreatesAndDeletes) {
    EXPECT_TRUE(WritePrivateProfileString("Main", "a", "1", "T:\\w.ini")); // file and section created
    EXPECT_TRUE(WritePrivateProfileString("Main", "b", "2", "T:\\w.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Second", "c", "3", "T:\\w.ini"));
    EXPECT_TRUE(WritePrivateProfileString("MAIN", "A", "10", "T:\\w.ini")); // replaced where it stands
    EXPECT_TRUE(WritePrivateProfileString("main", "new", "x", "T:\\w.ini")); // after the section's last key
    EXPECT_EQ(ReadAll(Native("w.ini")), "[Main]\r\na=10\r\nb=2\r\nnew=x\r\n[Second]\r\nc=3\r\n");

    EXPECT_TRUE(WritePrivateProfileString("Main", "b", nullptr, "T:\\w.ini")); // a key deleted
    EXPECT_TRUE(WritePrivateProfileString("Second", nullptr, nullptr, "T:\\w.ini")); // a section deleted
    EXPECT_TRUE(WritePrivateProfileString("Main", "gone", nullptr, "T:\\w.ini")); // nothing to delete
    EXPECT_EQ(ReadAll(Native("w.ini")), "[Main]\r\na=10\r\nnew=x\r\n");

    // Lines it does not change keep their bytes, comments included.
    std::ofstream(Native("keep.ini")) << "; comment\n[S]\nk = v ; tail\n\n[T]\nz=1";
    EXPECT_TRUE(WritePrivateProfileString("S", "k2", "w", "T:\\keep.ini"));
    EXPECT_TRUE(WritePrivateProfileString("T", "y", "2", "T:\\keep.ini"));
    EXPECT_EQ(ReadAll(Native("keep.ini")), "; comment\n[S]\nk = v ; tail\nk2=w\r\n\n[T]\nz=1\r\ny=2\r\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "T:\\no\\such\\folder.ini"));
}

TEST_F(IniTest, AppProfileLivesInItsIniFile) {
    winport::SetAppProfileFile("T:\\app.ini");
    EXPECT_STREQ(winport::GetAppProfileString("Settings", "Unit", "mm"), "mm");
    EXPECT_TRUE(winport::WriteAppProfileInt("Settings", "Count", -3));
    EXPECT_TRUE(winport::WriteAppProfileString("Settings", "Unit", "inch"));
    EXPECT_EQ((int)winport::GetAppProfileInt("Settings", "Count", 0), -3);
    EXPECT_STREQ(winport::GetAppProfileString("settings", "unit"), "inch");
    char buf[16];
    EXPECT_EQ(GetProfileString("Settings", "Unit", "", buf, sizeof buf), 4u);
    winport::SetAppProfileFile(nullptr);
    EXPECT_EQ(ReadAll(Native("app.ini")), "[Settings]\r\nCount=-3\r\nUnit=inch\r\n");
    EXPECT_EQ(winport::GetAppProfileFile().Right(4), ".ini");
}

TEST(GlobalMemory, MoveableBlocksLockAndFailOnRequest) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8192);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 8192u);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[8191], 0);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalReAlloc(h, 16384, 0), nullptr); // locked: may not move
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    p[10] = 7;
    ASSERT_EQ(GlobalReAlloc(h, 16384, GMEM_ZEROINIT), h);
    p = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(p[10], 7);
    EXPECT_EQ(p[16383], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr); // a freed handle is reported, not used
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

    HGLOBAL fixed = GlobalAlloc(GPTR, 4);
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    GlobalFree(fixed);

    winport::FailNextGlobalAlloc();
    EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    HGLOBAL again = GlobalAlloc(GHND, 16);
    EXPECT_NE(again, nullptr);
    GlobalFree(again);
}

// Committed pages read as zeros, cost memory only where written, and a released region handed out again
// for the same size reads as zeros once more.
TEST(GlobalMemory, VirtualPagesReadAsZerosNewOrKeptAfterRelease) {
    const auto resident = [] {
        long pages = 0, res = 0;
        FILE* f = fopen("/proc/self/statm", "r");
        if (f && fscanf(f, "%ld %ld", &pages, &res) != 2)
            res = 0;
        if (f)
            fclose(f);
        return res * sysconf(_SC_PAGESIZE);
    };
    constexpr SIZE_T kBytes = 64 << 20; // 64 MB, of which one page is written
    const long before = resident();
    BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, kBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[kBytes / 2] | p[kBytes - 1], 0);
    p[100] = 9;
    EXPECT_LT(resident() - before, 16 << 20); // far less than the region
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)); // released once
    BYTE* again = static_cast<BYTE*>(VirtualAlloc(nullptr, kBytes, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[100], 0);
    EXPECT_TRUE(VirtualFree(again, 0, MEM_RELEASE));


    // Released regions keep their written pages (up to a bound) for the next regions of their size, which
    // are cleared where they were written: written from the start, in the middle, at the end, or not at all.
    constexpr SIZE_T kBlock = 64 << 10;
    std::vector<BYTE*> blocks;
    for (int i = 0; i < 64; ++i) {
        BYTE* b = static_cast<BYTE*>(VirtualAlloc(nullptr, kBlock, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(b, nullptr);
        if (i % 4 == 0)
            memset(b, 0xA5, 3 * 4096 + 100);
        else if (i % 4 == 1)
            b[5 * 4096 + 17] = 1, b[9 * 4096] = 2;
        else if (i % 4 == 2)
            b[kBlock - 1] = 3;
        blocks.push_back(b);
    }
    for (BYTE* b : blocks)
        EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));
    for (BYTE*& b : blocks) {
        b = static_cast<BYTE*>(VirtualAlloc(nullptr, kBlock, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::count(b, b + kBlock, 0), (long)kBlock);
    }
    for (BYTE* b : blocks)
        EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));

    // What is written beyond the bound goes back to the system when released.
    const size_t bound = winport::SetKeptPageLimit(8 << 20);
    constexpr SIZE_T kLarge = SIZE_T(24) << 20;
    BYTE* large = static_cast<BYTE*>(VirtualAlloc(nullptr, kLarge, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(large, nullptr);
    for (SIZE_T at = 0; at < kLarge; at += 4096)
        large[at] = 1;
    const long written = resident();
    EXPECT_TRUE(VirtualFree(large, 0, MEM_RELEASE));
    EXPECT_GT(written - resident(), long(16) << 20);
    winport::SetKeptPageLimit(bound);

    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    winport::FailNextGlobalAlloc();
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
}

// Regions taken within an overwrite scope hold what their last holder wrote until the scope ends; from then
// on they read as zeros wherever the new holder did not report writing, taken from kept regions or new, their
// written pages found by the system's scan of its page map or by reading the map.
TEST(GlobalMemory, RegionsTakenForOverwritingReadAsZerosWhereNotWrittenOnceTheScopeEnds) {
    constexpr SIZE_T kBlock = 64 << 10;
    constexpr size_t kPage = 4096;
    using Stretches = std::vector<std::pair<size_t, size_t>>; // written: from, bytes
    const std::vector<Stretches> cases = {
        {},                                  // nothing written
        {{0, 3 * kPage + 100}},              // from the start, ending inside a page
        {{0, 70}, {70, 700}, {770, 9000}},   // stretches one after the other
        {{5 * kPage + 17, 2 * kPage}},       // in the middle
        {{kBlock - 10, 10}, {0, 5}},         // the last bytes, then the first
        {{0, kBlock}},                       // everything
    };
    const auto take = [] { return static_cast<BYTE*>(VirtualAlloc(nullptr, kBlock, MEM_COMMIT, PAGE_READWRITE)); };
    const auto write = [](winport::PageOverwrite& scope, BYTE* b, const Stretches& stretches) {
        for (auto [from, n] : stretches) {
            scope.Prepare(b + from, n);
            memset(b + from, 0x3C, n);
            scope.Written(b + from, n);
        }
    };
    const auto readsAsWritten = [&](const BYTE* b, const Stretches& stretches) {
        std::vector<BYTE> want(kBlock, 0);
        for (auto [from, n] : stretches)
            std::fill_n(want.begin() + (long)from, n, BYTE(0x3C));
        return std::equal(want.begin(), want.end(), b);
    };
    for (int way = 0; way < 3; ++way) {
        const bool kept = way < 2;
        const bool scanBefore = winport::UsePageMapScan(way == 0);
        const size_t bound = winport::SetKeptPageLimit(kept ? size_t(256) << 20 : 0);
        // Regions of this size released with every byte written; without the bound's room, more of them than
        // wait to go back together (16 MB), so that those taken next are ones given back to the system, whose
        // pages may still hold the old bytes.
        std::vector<BYTE*> old;
        for (int i = 0; i < (kept ? 12 : 320); ++i) {
            old.push_back(take());
            ASSERT_NE(old.back(), nullptr);
            memset(old.back(), 0xA5, kBlock);
        }
        for (BYTE* b : old)
            EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));
        std::vector<BYTE*> taken;
        {
            winport::PageOverwrite scope;
            for (const Stretches& stretches : cases) {
                taken.push_back(take());
                ASSERT_NE(taken.back(), nullptr);
                write(scope, taken.back(), stretches);
            }
            // Written over a kept region's old bytes but not reported: cleared all the same. (A new region
            // holds no old bytes, so the scope leaves what its holder wrote there.)
            if (kept)
                memset(taken[0] + 20000, 0x77, 100);
            // Released within the scope: goes back when it ends, once.
            BYTE* dropped = take();
            ASSERT_NE(dropped, nullptr);
            EXPECT_TRUE(VirtualFree(dropped, 0, MEM_RELEASE));
            EXPECT_FALSE(VirtualFree(dropped, 0, MEM_RELEASE));
            // A scope within: its region is complete when it ends, while the outer one goes on.
            BYTE* inside = nullptr;
            {
                winport::PageOverwrite inner;
                inside = take();
                ASSERT_NE(inside, nullptr);
                write(inner, inside, cases[1]);
            }
            EXPECT_TRUE(readsAsWritten(inside, cases[1])) << way;
            EXPECT_TRUE(VirtualFree(inside, 0, MEM_RELEASE));
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_TRUE(readsAsWritten(taken[i], cases[i])) << way << " " << i;
            EXPECT_TRUE(VirtualFree(taken[i], 0, MEM_RELEASE));
        }
        for (int i = 0; i < 3; ++i) { // the released ones, taken again outside a scope
            BYTE* b = take();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(std::count(b, b + kBlock, 0), (long)kBlock) << way;
            EXPECT_NE(std::find(old.begin(), old.end(), b), old.end()) << way;
            EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));
        }
        winport::SetKeptPageLimit(bound);
        winport::UsePageMapScan(scanBefore);
    }
}

// Regions released within release batches wait until the last batch ends (none is handed out again
// meanwhile); then those beyond the kept bound give their pages back, side by side ones together, and all of
// them read as zeros when taken again.
TEST(GlobalMemory, RegionsReleasedInABatchWaitUntilTheLastBatchEnds) {
    const auto resident = [] {
        long pages = 0, res = 0;
        FILE* f = fopen("/proc/self/statm", "r");
        if (f && fscanf(f, "%ld %ld", &pages, &res) != 2)
            res = 0;
        if (f)
            fclose(f);
        return res * sysconf(_SC_PAGESIZE);
    };
    constexpr SIZE_T kRegion = SIZE_T(2) << 20;
    const size_t bound = winport::SetKeptPageLimit(8 << 20);
    std::vector<BYTE*> old;
    for (int i = 0; i < 16; ++i) {
        old.push_back(static_cast<BYTE*>(VirtualAlloc(nullptr, kRegion, MEM_COMMIT, PAGE_READWRITE)));
        ASSERT_NE(old.back(), nullptr);
        memset(old.back(), 0x5A, kRegion);
    }
    const long written = resident();
    {
        winport::PageReleaseBatch outer;
        {
            winport::PageReleaseBatch inner;
            for (size_t i = 0; i < old.size(); i += 2) // every other one, then the rest
                EXPECT_TRUE(VirtualFree(old[i], 0, MEM_RELEASE));
        }
        for (size_t i = 1; i < old.size(); i += 2)
            EXPECT_TRUE(VirtualFree(old[i], 0, MEM_RELEASE));
        for (BYTE* b : old)
            EXPECT_FALSE(VirtualFree(b, 0, MEM_RELEASE)); // released once
        EXPECT_LT(written - resident(), long(4) << 20); // still held
        BYTE* meanwhile = static_cast<BYTE*>(VirtualAlloc(nullptr, kRegion, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(meanwhile, nullptr);
        EXPECT_EQ(std::find(old.begin(), old.end(), meanwhile), old.end());
        EXPECT_EQ(std::count(meanwhile, meanwhile + kRegion, 0), (long)kRegion);
        EXPECT_TRUE(VirtualFree(meanwhile, 0, MEM_RELEASE));
    }
    EXPECT_GT(written - resident(), long(16) << 20); // all but the bound's 8 MB went back
    for (int i = 0; i < 16; ++i) {
        BYTE* b = static_cast<BYTE*>(VirtualAlloc(nullptr, kRegion, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::count(b, b + kRegion, 0), (long)kRegion) << i;
        EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));
    }
    winport::SetKeptPageLimit(bound);
}

// The records of released regions serve the regions taken next: every region is released once and only once,
// an address inside a region or one never handed out is refused, and live regions never share an address;
// also when more regions are released at once than records are kept, and for regions released in a scope.
TEST(GlobalMemory, RegionsReleasedAndTakenAgainAreEachReleasedOnce) {
    std::vector<BYTE*> live;
    auto take = [&](SIZE_T bytes) {
        BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::find(live.begin(), live.end(), p), live.end());
        p[0] = 1;
        live.push_back(p);
    };
    auto releaseAll = [&] {
        for (BYTE* p : live) {
            EXPECT_FALSE(VirtualFree(p + 4096, 0, MEM_RELEASE)); // inside a region
            EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
        }
        for (BYTE* p : live)
            EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)); // released once
        live.clear();
    };
    for (int count : {10, 5000, 3, 6000}) {
        for (int i = 0; i < count; ++i)
            take(i % 3 ? 8192 : 12288);
        releaseAll();
    }
    {
        winport::PageOverwrite scope(4096);
        for (int i = 0; i < 50; ++i)
            take(8192);
        for (size_t i = 0; i < live.size(); i += 2)
            EXPECT_TRUE(VirtualFree(live[i], 0, MEM_RELEASE)); // goes back when the scope ends
        for (size_t i = 0; i < live.size(); i += 2)
            EXPECT_FALSE(VirtualFree(live[i], 0, MEM_RELEASE));
        std::vector<BYTE*> kept;
        for (size_t i = 1; i < live.size(); i += 2)
            kept.push_back(live[i]);
        live = kept;
    }
    for (int i = 0; i < 40; ++i)
        take(8192);
    releaseAll();
    int stranger = 0;
    EXPECT_FALSE(VirtualFree(&stranger, 0, MEM_RELEASE));
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Small blocks freed at the heap's top stay with the program for the next requests (a page of drawing closed
// and another loaded), up to a bound: beyond it the heap hands the rest back.
TEST(GlobalMemory, TheHeapKeepsFreedBlocksForTheNextUpToItsBound) {
    constexpr size_t kBlock = 64 << 10;
    constexpr size_t kBound = size_t(32) << 20;
    const auto freedAtTop = [&](size_t bytes) {
        std::vector<void*> blocks;
        for (size_t done = 0; done < bytes; done += kBlock) {
            blocks.push_back(malloc(kBlock));
            memset(blocks.back(), 1, kBlock);
        }
        for (size_t i = blocks.size(); i-- > 0;)
            free(blocks[i]);
        return mallinfo2().keepcost; // the free top the heap keeps
    };
    EXPECT_GE(freedAtTop(16 << 20), size_t(12) << 20);
    EXPECT_LE(freedAtTop(96 << 20), kBound + (1 << 20));
}
#endif
