// Drawings exchanged with other programs: EPS and DXF read back what the element set wrote, foreign
// forms of both, hostile files, and the text set's plain text.
#include "testutil.h"

#include "../src/eleeps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace rktest;

std::string Text(const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()); }
std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// A 10 x 20 rectangle at (5, 7) and a circle of radius 4 about (40, 30), both on page 0; a square on
// page 1 that no export of page 0 may hold.
void FillPage(CEleSet& set) {
    AddSquare(set, 5, 7, 15, 27);
    CRingArray circle;
    circle.AddEllipse(CDPoint(40, 30), 4, 4, 0);
    AddRings(set, circle);
    AddSquare(set, 100, 100, 110, 110, 0, 1);
}

// The writers turn the design's y axis up about the page height and the readers turn it back, so a page
// written and read into a page of the same height comes back where it was.
TEST(EleExchange, WrittenEpsAndDxfReadBackAsOneElementOfTheSameExtent) {
    for (const char* kind : {"eps", "dxf"}) {
        SCOPED_TRACE(kind);
        CEleSet source(DefaultPalette());
        FillPage(source);
        TempFile file(kind[0] == 'e' ? "out.eps" : "out.dxf");
        {
            CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CDRect page(0, 0, 210, 297);
            if (kind[0] == 'e') {
                EXPECT_EQ(source.WriteEps(out, 0, page), 1);
            } else {
                out.Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 25);
                EXPECT_EQ(source.WriteDXF(out, 0, page.Height()), 1);
                out.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n", 19);
            }
        }
        CEleSet target(DefaultPalette());
        CDRect added;
        const int id = kind[0] == 'e' ? target.ProcessEpsFile(file.path.c_str(), 2, added, 297)
                                      : target.ProcessDXFFile(file.path.c_str(), 2, added, 297);
        ASSERT_GE(id, 0);
        EXPECT_EQ(target.GetEleNumber(), 1);
        EXPECT_EQ(target.GetElePage(id), 2);
        EXPECT_NEAR(added.left, 5, 1e-3);
        EXPECT_NEAR(added.right, 44, 0.01);
        // It comes back where it was (y up in the file, turned back for a page of the same height).
        EXPECT_NEAR(added.top, 7, 1e-3);
        EXPECT_NEAR(added.bottom, 34, 0.01);
        CRingArray rings;
        target.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), 2);
    }
}

// Drawings of other programs, run through Ghostscript: the box that Ghostscript's bbox device gives for
// each (points, y up) and the area it paints (pixels at 288 dpi counted once; a touched pixel is painted
// whole, so the count is a little above the exact area). The clipping path of clipped.eps and the
// procedures of prolog.eps's prolog draw nothing of their own; eps2write.eps is Ghostscript's own EPS
// of a scaled rectangle, a circle and a sheared rectangle. clipdisc.eps, clipcut.eps and type3.eps
// paint through clips and in a Type 3 font; type3_eps2write.eps is type3.eps written by Ghostscript's
// pdfwrite and that PDF by its eps2write.
TEST(EleExchange, PostScriptDrawingsComeInAsGhostscriptDrawsThem) {
    const double pt = 25.4 / 72, height = 297;
    const struct {
        const char* file;
        int rings;
        double x0, y0, x1, y1; // points, y up
        double area;           // square points
    } cases[] = {
        {"transforms.eps", 3, 99.99, 99.99, 351.972, 350.01, 11845.8},
        {"arcs.eps", 6, 99.99, 99.99, 449.999, 400.014, 16799.9},
        {"clipped.eps", 1, 149.991, 149.994, 250.009, 250.002, 10000.0},
        {"prolog.eps", 3, 99.99, 99.99, 260.01, 330.012, 9230.0},
        {"eps2write.eps", 3, 99.99, 99.99, 400.014, 350.01, 17902.5},
        // A square seen through a disc within it is the disc (its own curves); a square and a disc each
        // cut by a clip are the parts the clip lets through.
        {"clipdisc.eps", 1, 110.304, 110.304, 189.702, 189.702, 4980.25},
        {"clipcut.eps", 2, 99.99, 59.994, 340.002, 150.012, 4502.25},
        // Type 3 glyphs (a square, a triangle, the square again), each in its place.
        {"type3.eps", 3, 63.985, 124.002, 176.013, 156.006, 2568.0},
        // The same through Ghostscript's pdfwrite and then its eps2write.
        {"type3_eps2write.eps", 3, 63.985, 124.002, 176.013, 156.006, 2568.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CEleSet set(DefaultPalette());
        CDRect added;
        const int id = set.ProcessEpsFile((std::string(QD_FIXTURES) + "/eps/" + c.file).c_str(), 0, added, height);
        ASSERT_GE(id, 0);
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), c.rings);
        const CDRect box = rings.GetOutRect();
        EXPECT_NEAR(box.left / pt, c.x0, 0.05);
        EXPECT_NEAR(box.right / pt, c.x1, 0.05);
        EXPECT_NEAR((height - box.bottom) / pt, c.y0, 0.05);
        EXPECT_NEAR((height - box.top) / pt, c.y1, 0.05);
        EXPECT_NEAR(rings.CalcArea() / (pt * pt), c.area, c.area * 0.01);
    }
}

// A file Ghostscript stops on, or one beyond the limits, adds nothing; a coordinate just inside
// 10^6 mm still comes in. The endless loop ends at the processor time limit (one second here).
TEST(EleExchange, PostScriptThatIsRefusedAddsNothing) {
    const recordkeep::EpsLimits before = recordkeep::GetEpsLimits();
    recordkeep::EpsLimits limits = before;
    // The interpreter's own start takes about half a processor second here, more when every core is busy:
    // the limit leaves room for that and still ends the endless loop quickly.
    limits.cpuSeconds = 3;
    limits.wallSeconds = 60;
    limits.memoryBytes = 64u << 20;
    recordkeep::SetEpsLimits(limits);
    using recordkeep::EpsResult;
    const struct {
        const char* name;
        const char* text;
        EpsResult result;
        // A second result that is as good: a file that fills the interpreter's memory may reach the time
        // limit first on a busy machine (collecting its garbage).
        EpsResult alsoGood;
    } cases[] = {
        {"unknown operators", "72 72 m 144 72 l S\n", EpsResult::Refused, EpsResult::Refused},
        {"unclosed procedure", "0 0 moveto 9 9 lineto stroke { 1 2\n", EpsResult::Refused, EpsResult::Refused},
        {"reading another file", "(/etc/passwd) (r) file pop 0 0 moveto 9 9 lineto stroke\n", EpsResult::FileAccess,
         EpsResult::FileAccess},
        {"a loop without end", "0 0 moveto 9 9 lineto stroke { 1 pop } loop\n", EpsResult::TimedOut, EpsResult::TimedOut},
        {"memory without end", "/a 0 def { /a [ a 60000 array ] def } loop\n", EpsResult::Refused, EpsResult::TimedOut},
        {"a number beyond the interpreter's", "0 0 moveto 1e300 1e300 lineto stroke\n", EpsResult::Refused, EpsResult::Refused},
        {"a coordinate the interpreter clamps", "0 0 moveto 1e30 1e30 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"beyond 10^6 mm", "0 0 moveto 2900000 0 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"beyond 10^6 mm below", "0 0 moveto 0 -2900000 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"just inside 10^6 mm", "0 0 moveto 2800000 0 lineto stroke\n", EpsResult::Read, EpsResult::Read},
        {"a clip the page's edge cuts", "-50 0 100 100 rectclip -10 10 moveto 50 50 lineto stroke\n",
         EpsResult::Clipped, EpsResult::Clipped},
    };
    bool imported[8] = {}; // through the element set once for each kind of result
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray rings;
        const EpsResult result = recordkeep::ReadEpsPaths(c.text, 297, rings);
        EXPECT_TRUE(result == c.result || result == c.alsoGood) << (int)result;
        EXPECT_EQ(rings.GetRingNumbers(), c.result == EpsResult::Read ? 1 : 0);
        if (c.result == EpsResult::Read) {
            EXPECT_NEAR(rings.GetOutRect().right, 2800000 * 25.4 / 72, 0.01);
        }

        if (std::exchange(imported[(int)c.result], true))
            continue;
        TempFile file("refused.eps");
        file.Write(Bytes(c.text));
        CEleSet set(DefaultPalette());
        CDRect added(1, 2, 3, 4);
        const int id = set.ProcessEpsFile(file.path.c_str(), 0, added, 297);
        EXPECT_EQ(id >= 0, c.result == EpsResult::Read);
        EXPECT_EQ(set.GetEleNumber(), c.result == EpsResult::Read ? 1 : 0);
        if (id < 0) {
            EXPECT_EQ(added.right, 3);
        }
    }
    recordkeep::SetEpsLimits(before);
}

// A temporary folder that does not exist is a fault of the machine, not of the drawing: the refusal names
// the folder and does not blame the file.
TEST(EleExchange, PostScriptWithoutATemporaryFolderNamesTheFolder) {
    TempFile file("good.eps");
    file.Write(Bytes("0 0 moveto 72 72 lineto stroke\n"));
    const char* was = std::getenv("TMPDIR");
    const std::string before = was ? was : "";
    const std::string missing = ::testing::TempDir() + "no-such-folder-for-eps";
    ::setenv("TMPDIR", missing.c_str(), 1);
    CRingArray rings;
    std::string fault;
    const recordkeep::EpsResult result =
        recordkeep::ReadEpsPaths("0 0 moveto 72 72 lineto stroke\n", 297, rings, &fault);
    CEleSet set(DefaultPalette());
    CDRect added(1, 2, 3, 4);
    const int id = set.ProcessEpsFile(file.path.c_str(), 0, added, 297);
    if (was)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(result, recordkeep::EpsResult::NoTemporaryFolder);
    EXPECT_NE(fault.find("\"" + missing + "\""), std::string::npos) << fault;
    EXPECT_EQ(id, -1);
    EXPECT_EQ(set.GetEleNumber(), 0);
    const std::string message = (const char*)set.GetImportMessage();
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_EQ(message.find("error in it"), std::string::npos) << message;
    // With the folder back the same file comes in.
    EXPECT_GE(set.ProcessEpsFile(file.path.c_str(), 0, added, 297), 0);
}

// A drawing that tries the user's files: in the temporary folder ($TMPDIR, which Ghostscript's safe mode
// would allow), it reads a guard file (a line as long as its first byte), lists the folder, writes a
// file, deletes and renames the guard and sends a page to an output file there; in its own temporary
// folder it makes, lists and writes files. Each that works draws a line at its own height; only the
// first line (y 0) may come in, the guard stays as it was, and the folder holds nothing new after.
TEST(EleExchange, PostScriptTouchesNoFileOfTheUsers) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TempFile("x").path).parent_path() / "usertmp";
    fs::create_directories(folder);
    const std::string guard = (folder / "guard.txt").string(), dir = folder.string();
    {
        CFile g(guard.c_str(), CFile::modeCreate | CFile::modeWrite);
        g.Write("Z secret", 8);
    }
    const char* const saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    const std::string text =
        "%!PS\n/mark { /y exch def 0 y moveto 1 y lineto stroke } def\n0 mark\n"
        "{ (" + guard + ") (r) file read pop /n exch def 0 10 moveto n 10 lineto stroke } stopped pop\n"
        "{ (" + dir + "/*) { pop 20 mark } 256 string filenameforall } stopped pop\n"
        "{ (" + dir + "/written.txt) (w) file dup (x) writestring closefile 30 mark } stopped pop\n"
        "{ (" + guard + ") deletefile 40 mark } stopped pop\n"
        "{ (" + guard + ") (" + dir + "/renamed.txt) renamefile 50 mark } stopped pop\n"
        "{ << /OutputDevice /pdfwrite /OutputFile (" + dir + "/out.pdf) >> setpagedevice } stopped pop\n"
        "{ (" + dir + "/../*) { pop 60 mark } 256 string filenameforall } stopped pop\n"
        "{ (/etc/hostname) (r) file pop 70 mark } stopped pop\n"
        // Its own folder: what it may do there is removed with the folder.
        "{ (own.txt) (w) file dup (x) writestring closefile } stopped pop\n"
        "{ [ (a) (b) (c) (d) (e) ] { (w) file closefile } forall } stopped pop\n"
        "{ (qd) (w) .tempfile closefile pop } stopped pop\n"
        "{ (*) { pop } 256 string filenameforall } stopped pop\n"
        "showpage\n";
    CRingArray rings;
    const recordkeep::EpsResult result = recordkeep::ReadEpsPaths(text, 0, rings);
    if (saved)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(result, recordkeep::EpsResult::Read);
    ASSERT_EQ(rings.GetRingNumbers(), 1);
    EXPECT_NEAR(rings.GetOutRect().top, 0, 1e-3);
    EXPECT_NEAR(rings.GetOutRect().bottom, 0, 1e-3);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"guard.txt"});
    {
        TempFile kept("usertmp/guard.txt");
        EXPECT_EQ(Text(kept.Bytes()), "Z secret");
    }
    std::error_code error;
    fs::remove_all(folder, error);
    fs::remove(folder.parent_path(), error); // the test files' folder, now empty
}

// $TMPDIR set to a fresh folder of the test's own while it lives; the folder is removed after.
struct ScratchTemporaryFolder {
    std::filesystem::path path;
    std::string saved;
    bool hadSaved = false;
    explicit ScratchTemporaryFolder(const char* name) {
        path = std::filesystem::path(TempFile("x").path).parent_path() / name;
        std::filesystem::create_directories(path);
        if (const char* old = std::getenv("TMPDIR")) {
            saved = old;
            hadSaved = true;
        }
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScratchTemporaryFolder() {
        if (hadSaved)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code error;
        std::filesystem::remove_all(path, error);
        std::filesystem::remove(path.parent_path(), error); // the test files' folder, once empty
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The interpreter writes nothing to any disk. A drawing that writes sixteen files of nearly 64 MiB
// (sparse, so that the test stays quick where nothing stops it), or a hundred thousand empty ones, in
// its temporary folder is refused with a message; one that steps over the refusals itself comes in with
// what it draws. Either way its folder is gone and the temporary folder holds what it held before.
TEST(EleExchange, PostScriptThatWritesFilesIsRefusedAndWritesNothing) {
    ScratchTemporaryFolder scratch("writetmp");
    {
        CFile g((scratch.path / "guard.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        g.Write("Z secret", 8);
    }
    using recordkeep::EpsResult;
    const std::string large = "/s 65536 string def 1 1 16 { pop (qd) (w) .tempfile exch pop "
                              "dup 67043328 setfileposition dup s writestring closefile } for\n";
    const std::string many = "1 1 100000 { pop (qd) (w) .tempfile closefile pop } for\n";
    const std::string line = "0 0 moveto 9 9 lineto stroke\n";
    const struct {
        const char* name;
        std::string text;
        EpsResult result;
    } cases[] = {
        {"large files", large + line, EpsResult::FileAccess},
        {"many files", many + line, EpsResult::FileAccess},
        {"a file by name in its folder", "(own.txt) (w) file closefile\n" + line, EpsResult::FileAccess},
        // A write that worked would draw a second line.
        {"refusals stepped over", "{ " + large + " 0 50 moveto 9 59 lineto stroke } stopped pop { " + many + " } stopped pop\n" + line,
         EpsResult::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        CRingArray rings;
        EXPECT_EQ(recordkeep::ReadEpsPaths(c.text, 297, rings), c.result);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30);
        EXPECT_EQ(rings.GetRingNumbers(), c.result == EpsResult::Read ? 1 : 0);
        EXPECT_EQ(scratch.Names(), std::vector<std::string>{"guard.txt"});
    }
    TempFile file("writes.eps");
    file.Write(Bytes(large + line));
    CEleSet set(DefaultPalette());
    CDRect added;
    EXPECT_EQ(set.ProcessEpsFile(file.path.c_str(), 0, added, 297), -1);
    EXPECT_STREQ((const char*)set.GetImportMessage(),
                 "it reads or writes files, and an import lets PostScript read only the interpreter's own files "
                 "and write none");
    EXPECT_EQ(set.GetEleNumber(), 0);
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"guard.txt"});
    TempFile kept("writetmp/guard.txt");
    EXPECT_EQ(Text(kept.Bytes()), "Z secret");
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::FILE* stat = std::fopen((entry.path() / "stat").c_str(), "r");
        if (!stat)
            continue;
        char line[512] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        const char* close = std::strrchr(line, ')'); // the name may hold blanks and brackets
        int parent = 0;
        char state = 0;
        if (n > 0 && close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            children.push_back((pid_t)std::stoi(name));
    }
    return children;
}

// A program killed during an import takes its interpreter with it, and the next import removes the
// private folder it left. That import removes no other folder, link or file: not a folder whose process
// lives or that a process still holds, nor one of another user's, nor a name that is not a private
// folder's.
TEST(EleExchange, AKilledImportLeavesNoInterpreterAndTheNextImportRemovesItsFolder) {
    namespace fs = std::filesystem;
    ScratchTemporaryFolder scratch("killtmp");
    // The interpreter, orphaned, comes to this process, which learns how it ended; only for this test.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Reaper {
        ~Reaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } reaper;
    std::fflush(nullptr);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        recordkeep::EpsLimits limits = recordkeep::GetEpsLimits();
        limits.cpuSeconds = limits.wallSeconds = 60;
        recordkeep::SetEpsLimits(limits);
        CRingArray rings;
        recordkeep::ReadEpsPaths("{ 1 pop } loop\n", 297, rings);
        ::_exit(0);
    }
    const std::string folderStart = "qdeps-" + std::to_string(program) + "-";
    std::vector<pid_t> interpreters;
    std::vector<std::string> names;
    for (int i = 0; i < 3000 && (interpreters.empty() || names.empty()); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        interpreters = ChildrenOf(program);
        names = scratch.Names();
    }
    ::kill(program, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_EQ(interpreters.size(), 1u);
    ASSERT_EQ(names.size(), 1u);
    const std::string left = names[0];
    EXPECT_EQ(left.rfind(folderStart, 0), 0u) << left;
    // The interpreter ends at once, not at its limits a minute on.
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; i++) {
        ended = ::waitpid(interpreters[0], &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) { // not ended with its program: end it here
        ::kill(interpreters[0], SIGKILL);
        ::waitpid(interpreters[0], nullptr, 0);
    }
    // Killed with its program; or, where the program was killed before that took hold, ended by itself.
    ASSERT_EQ(ended, interpreters[0]);
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || WIFEXITED(status)) << status;
    EXPECT_TRUE(fs::is_directory(scratch.path / left));

    // A process that has ended, for folders of ended runs.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone);
    const auto folder = [&](const std::string& name) {
        fs::create_directory(scratch.path / name);
        return scratch.path / name;
    };
    std::ofstream(folder("qdeps-" + dead + "-Gone01") / "left.txt") << "x";
    std::vector<std::string> kept = {"qdeps-" + std::to_string(::getppid()) + "-Alive1", "qdeps-" + dead + "-Five1",
                                     "qdeps-0" + dead + "-Zero01", "qdeps-" + dead + "-Seven01", "qdeps-Old012",
                                     "qdeps-" + dead + "-Dot.01", "qdepsx-" + dead + "-Other1"};
    for (const auto& name : kept)
        folder(name);
    const fs::path target = folder("target");
    std::ofstream(target / "t.txt") << "t";
    fs::create_directory_symlink(target, scratch.path / ("qdeps-" + dead + "-Link01"));
    std::ofstream(scratch.path / ("qdeps-" + dead + "-File01")) << "f";
    const fs::path held = folder("qdeps-" + dead + "-Held01");
    const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    if (::geteuid() == 0) { // another user's
        const fs::path other = folder("qdeps-" + dead + "-Users1");
        ASSERT_EQ(::chown(other.c_str(), 4242, 4242), 0);
        kept.push_back(other.filename().string());
    }
    for (const char* name : {"target", "-Link01", "-File01", "-Held01"})
        kept.push_back(name[0] == '-' ? "qdeps-" + dead + name : name);
    std::sort(kept.begin(), kept.end());

    CRingArray rings;
    EXPECT_EQ(recordkeep::ReadEpsPaths("0 0 moveto 9 9 lineto stroke\n", 297, rings), recordkeep::EpsResult::Read);
    EXPECT_EQ(scratch.Names(), kept);
    EXPECT_TRUE(fs::exists(target / "t.txt"));
    ::close(lock);
}

// A small file that paints without end stops at the figure limit with a message, soon (the report is
// read as it comes, so memory stays bounded by the limit).
TEST(EleExchange, AFigureFloodStopsAtTheLimit) {
    const std::string flood = "%!PS\n1 1 100000000 { pop 0 0 moveto 1 1 lineto 2 0 lineto stroke } for\n";
    TempFile file("flood.eps");
    file.Write(Bytes(flood));
    const recordkeep::EpsLimits before = recordkeep::GetEpsLimits();
    recordkeep::EpsLimits limits = before;
    limits.figures = 20000;
    recordkeep::SetEpsLimits(limits);
    CEleSet set(DefaultPalette());
    CDRect added;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(set.ProcessEpsFile(file.path.c_str(), 0, added, 297), -1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20);
    EXPECT_STREQ((const char*)set.GetImportMessage(), "it makes more than 20000 figures");
    EXPECT_EQ(set.GetEleNumber(), 0);
    recordkeep::SetEpsLimits(before);
}

// A file beyond 256 MiB is refused with a message that names the limit, not read in part (the file is
// sparse: it takes no room).
TEST(EleExchange, AFileBeyondTheSizeLimitIsRefused) {
    for (const char* name : {"big.dxf", "big.eps"}) {
        SCOPED_TRACE(name);
        TempFile file(name);
        const std::string head = std::string(name).find(".dxf") != std::string::npos
                                     ? "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n9\n21\n9\n0\nENDSEC\n"
                                     : "%!PS\n0 0 moveto 9 9 lineto stroke\n";
        file.Write(Bytes(head));
        ASSERT_EQ(::truncate(file.path.c_str(), (off_t)(256 << 20) + 1), 0);
        CEleSet set(DefaultPalette());
        CDRect added;
        const int id = name[4] == 'd' ? set.ProcessDXFFile(file.path.c_str(), 0, added, 297)
                                      : set.ProcessEpsFile(file.path.c_str(), 0, added, 297);
        EXPECT_EQ(id, -1);
        EXPECT_STREQ((const char*)set.GetImportMessage(), "it is larger than 256 MiB, the most an import reads");
        EXPECT_EQ(set.GetEleNumber(), 0);
    }
}

TEST(EleExchange, ForeignFormsOfEpsAndDxf) {
    struct Case {
        const char* name;
        std::string text;
        int rings;
        CDRect extent; // mm
    };
    const double pt = 25.4 / 72;
    const Case cases[] = {
        // A procedure that is never called and a string draw nothing; relative operators, closepath and a
        // fill (which closes what it fills) do. The page is 144 points high.
        {"a.eps",
         "%!PS\n/box { 0 0 moveto 99 99 lineto } def (a (nested) 9 9 moveto) pop\n"
         "72 72 moveto 144 72 lineto 144 144 lineto fill\n0 0 moveto 72 0 rlineto 0 72 rlineto closepath stroke\n",
         2, CDRect(0, 0, 144 * pt, 144 * pt)},
        // A curve's box is its own (10 + 40 / 9 points at the top), a stroke's path is its middle line.
        {"b.eps", "10 134 moveto 20 144 30 134 40 134 curveto 5 setlinewidth stroke", 1,
         CDRect(10 * pt, (10 - 40.0 / 9) * pt, 40 * pt, 10 * pt)},
        // A stroke through a clip keeps the part within it; a closed one the parts of its outline within (a
        // square's lower and right sides, inside a triangular clip, as one chain).
        {"c.eps", "30 20 50 100 rectclip 10 100 moveto 120 100 lineto stroke", 1, CDRect(30 * pt, 44 * pt, 80 * pt, 44 * pt)},
        {"d.eps", "0 0 moveto 144 0 lineto 144 144 lineto clip newpath 20 20 moveto 120 20 lineto 120 120 lineto 20 120 lineto closepath stroke",
         1, CDRect(20 * pt, 24 * pt, 120 * pt, 124 * pt)},
        // Text in a font of the interpreter's own (read from its font files) comes in as nothing.
        {"f.eps", "/Helvetica findfont 12 scalefont setfont 10 100 moveto (Text) show 1 1 moveto 5 5 lineto stroke", 1,
         CDRect(1 * pt, 139 * pt, 5 * pt, 143 * pt)},
        // A background painted over the whole page ("clippath fill") is no outline.
        {"g.eps", "1 setgray clippath fill 0 setgray 1 1 moveto 5 5 lineto stroke", 1, CDRect(1 * pt, 139 * pt, 5 * pt, 143 * pt)},
        // A fill without area paints no more through a clip than a stroke: outside it, nothing.
        {"e.eps", "0 0 10 10 rectclip 50 50 moveto 90 50 lineto fill 1 1 moveto 5 5 lineto stroke", 1,
         CDRect(1 * pt, 139 * pt, 5 * pt, 143 * pt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.name);
        file.Write(Bytes(c.text));
        CEleSet set(DefaultPalette());
        CDRect added;
        const bool eps = std::string(c.name).find(".eps") != std::string::npos;
        const int id = eps ? set.ProcessEpsFile(file.path.c_str(), 0, added, 144 * pt)
                           : set.ProcessDXFFile(file.path.c_str(), 0, added, 297);
        ASSERT_GE(id, 0);
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), c.rings);
        EXPECT_NEAR(added.left, c.extent.left, 0.01);
        EXPECT_NEAR(added.top, c.extent.top, 0.01);
        EXPECT_NEAR(added.right, c.extent.right, 0.01);
        EXPECT_NEAR(added.bottom, c.extent.bottom, 0.01);
    }
}

TEST(EleExchange, MissingEmptyAndHostileFilesAddNothingOrWhatTheyHold) {
    CEleSet set(DefaultPalette());
    CDRect added(1, 2, 3, 4);
    EXPECT_EQ(set.ProcessEpsFile("/nonexistent/x.eps", 0, added, 297), -1);
    TempFile empty("empty.dxf");
    empty.Write({});
    EXPECT_EQ(set.ProcessDXFFile(empty.path.c_str(), 0, added, 297), -1);
    EXPECT_EQ(set.GetEleNumber(), 0);
    EXPECT_EQ(added.right, 3);

    std::mt19937 random(101);
    const char alphabet[] = "0123456789.-e \n\r%(){}/mlcvyh moveto lineto curveto closepath LINE VERTEX SEQEND";
    TempFile hostile("r.txt");
    for (int round = 0; round < 60; round++) {
        std::string text(1 + random() % 3000, ' ');
        for (char& ch : text)
            ch = round % 3 ? alphabet[random() % (sizeof alphabet - 1)] : (char)random();
        hostile.Write(Bytes(text));
        set.ProcessEpsFile(hostile.path.c_str(), 0, added, 297);
        set.ProcessDXFFile(hostile.path.c_str(), 0, added, 297);
    }
}

TEST(EleExchange, PageExportsLeaveOtherPagesAndPicturesOut) {
    CEleSet set(DefaultPalette());
    FillPage(set);
    AddPicture(set, CDRect(60, 60, 70, 70));
    TempFile file("p.plt");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(set.WritePlt(out, 0, 297), 1);
    }
    const std::string plt = Text(file.Bytes());
    EXPECT_NE(plt.find("PU200,11600;"), std::string::npos) << plt; // the corner (5, 7), y up: 297 - 7
    EXPECT_EQ(plt.find("PD4000"), std::string::npos);            // nothing of page 1 (x 100 mm)
    EXPECT_EQ(plt.find("2400,"), std::string::npos);             // nor the picture's frame (x 60 mm)
}

TEST(EleExchange, TextsOfLiveBlocksWithWindowsLineEnds) {
    CEleSet set(DefaultPalette());
    CTextSet* texts = set.GetTextSet();
    texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "one\ntwo");
    const int gone = texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 20), "gone");
    texts->AddNewTextBlock(nullptr, nullptr, 1, CDPoint(0, 40), "three");
    set.RemoveEle(gone);
    TempFile file("t.txt");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(texts->WriteToTxt(out), 2);
    }
    EXPECT_EQ(Text(file.Bytes()), "one\r\ntwo\r\nthree\r\n");
}

} // namespace
