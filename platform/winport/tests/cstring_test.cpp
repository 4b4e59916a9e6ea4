/*
 * Checks formatting, string editing, code page conversion and trace output. Formatting has to
 * follow the Windows printf rules, whatever the platform's own printf does. The string tests edit
 * one object step by step, so each expected text builds on the one before. Text is in code page
 * 936, where a character may take two bytes and its second byte can look like an ASCII character,
 * so searching, trimming and changing case must go by characters.
 */
#include "winport.h"

#include <gtest/gtest.h>

TEST(Format, FollowsTheWindowsPrintfRules) {
    struct Case {
        CString got;
        const char* want;
    };
    const LONG minus = -5;
    const DWORD big = 0xFFFFFFF0u;
    const __int64 wide = 0x123456789LL;
    // Some results that are easy to get wrong: %hd keeps the low 16 bits, so 70000 gives 70000 -
    // 65536 = 4464; %l reads 32 bits; 2.25 to one place is an exact tie and gives 2.2; %Lf takes
    // an ordinary double; %n prints nothing and must not write through its null pointer; the
    // unknown %q is copied as it stands.
    const Case cases[] = {
        {AfxFormat("%ld|%lu|%lX|%lx", minus, big, big, (DWORD)255), "-5|4294967280|FFFFFFF0|ff"},
        {AfxFormat("%I64d|%I64u|%I64X|%lld", wide, (UINT64)-1, wide, -wide),
         "4886718345|18446744073709551615|123456789|-4886718345"},
        {AfxFormat("%hd|%hu|%c|%%", 70000, 70000, 'A'), "4464|4464|A|%"},
        {AfxFormat("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), "   42|42   |00042|+42| 42"},
        {AfxFormat("%.3f|%8.2f|%-8.1f|%e|%g", 3.14159, 2.5, 2.25, 12345.678, 0.0001), 
         "3.142|    2.50|2.2     |1.234568e+04|0.0001"},
        {AfxFormat("%*d|%-*d|%.*f|%*.*f", 4, 7, 3, 7, 2, 1.0 / 3, 7, 3, 2.0), "   7|7  |0.33|  2.000"},
        {AfxFormat("%s|%5s|%-5s|%.2s|%s", "ab", "ab", "ab", "abc", (const char*)nullptr),
         "ab|   ab|ab   |ab|(null)"},
        {AfxFormat("%Lf|%lf", 1.5, 2.5), "1.500000|2.500000"},
        {AfxFormat("%p|%n|%q", (void*)0x12AB, (int*)nullptr), "00000000000012AB||%q"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.got, c.want);
}

TEST(Format, RunTimeBuiltFormatAndCStringArguments) {
    CString fmt;
    // "%%" leaves one percent sign and %d gives 3, so the result is itself a format.
    fmt.Format("%%.%df mm", 3);
    EXPECT_STREQ(fmt, "%.3f mm");
    CString s;
    s.Format(fmt, 12.34567);
    EXPECT_STREQ(s, "12.346 mm");

    const CString name("Jobs");
    s.Format("%s\\%s.dat", name, CString("a"));
    EXPECT_STREQ(s, "Jobs\\a.dat");
    s.AppendFormat("|%d", 5);
    EXPECT_STREQ(s, "Jobs\\a.dat|5");
    // The argument points into the string being replaced, so the new text must be complete before
    // the old is given up.
    s.Format("%s", s); // formatting a string into itself
    EXPECT_STREQ(s, "Jobs\\a.dat|5");
    // A CString can be passed to %s without a cast only because the object is exactly one pointer
    // to its characters. Another member would break such calls.
    EXPECT_EQ(sizeof(CString), sizeof(char*));
    EXPECT_EQ(*reinterpret_cast<const char* const*>(&name), name.GetString());
}

TEST(CString, EditingAndSearching) {
    CString s("  Hello, World  ");
    s.Trim();
    EXPECT_STREQ(s, "Hello, World");
    EXPECT_STREQ(s.Left(5), "Hello");
    EXPECT_STREQ(s.Mid(7), "World");
    EXPECT_STREQ(s.Mid(7, 3), "Wor");
    EXPECT_STREQ(s.Right(3), "rld");
    EXPECT_STREQ(s.Left(99), "Hello, World");
    EXPECT_STREQ(s.Mid(99), "");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    // Returns the number of replacements, and the inserted "LL" is not searched again.
    EXPECT_EQ(s.Replace("l", "LL"), 3);
    EXPECT_STREQ(s, "HeLLLLo, WorLLd");
    EXPECT_EQ(s.CompareNoCase("hellllo, worlld"), 0);
    EXPECT_LT(s.CompareNoCase("z"), 0);
    s.MakeLower();
    EXPECT_STREQ(s, "hellllo, worlld");
    s.TrimRight('d');
    // The argument is a set of characters, not a prefix: h and e are each stripped from the front
    // until another character comes.
    s.TrimLeft("he");
    EXPECT_STREQ(s, "llllo, worll");
    EXPECT_EQ(s.Remove('l'), 6);
    EXPECT_STREQ(s, "o, wor");
    s.Insert(0, "x");
    // "xo, wor" loses the two characters from index 1, "o,".
    s.Delete(1, 2);
    EXPECT_STREQ(s, "x wor");

    char* buf = s.GetBuffer(64);
    strcpy(buf, "rewritten");
    // The length is found again from the terminator; until then the string does not know that its
    // buffer was rewritten.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 9);
    // Sets the length at once, so no ReleaseBuffer is needed after it.
    s.GetBufferSetLength(3);
    EXPECT_STREQ(s, "rew");
    CString e;
    // Even a request for 0 characters must give a writable byte for the terminator.
    e.GetBuffer(0)[0] = '\0';
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());
}

// A GBK character whose trail byte is '\\' (0x5C) or an ASCII letter must stay whole.
TEST(CString, DoubleByteCharactersAreNeverSplit) {
    const char* slashTrail = "\xD5\x5C"; // trail byte 0x5C
    const char* letterTrail = "\xB0\x61"; // trail byte 'a'
    // By bytes: 0 to 2 are C:\, 3 and 4 the first double-byte character, 5 the real backslash, 6
    // the f, 7 and 8 the last character. A search from 4 starts on a trail byte and must still
    // answer 5, and the 'a' at 8 is not a match.
    CString path = CString("C:\\") + slashTrail + "\\f" + letterTrail;
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(path.Find('\\', 4), 5);
    EXPECT_EQ(path.Find('a'), -1);
    CString upper = path;
    upper.MakeUpper();
    EXPECT_STREQ(upper, CString("C:\\") + slashTrail + "\\F" + letterTrail);
    EXPECT_EQ(CString(slashTrail).Replace('\\', '/'), 0);
    CString trimmed = CString("\\") + slashTrail;
    trimmed.TrimRight('\\');
    // One backslash and one double-byte character: the last byte is 0x5C, but it is a trail byte,
    // so nothing is trimmed.
    EXPECT_EQ(trimmed.GetLength(), 3);
}

TEST(CodePage, ConvertsBetweenGbkUtf16AndUtf8) {
    const char* yes = winport::Utf8ToAcp("是");
    EXPECT_STREQ(yes, "\xCA\xC7");
    EXPECT_EQ(yes, winport::Utf8ToAcp("是")); // converted once
    EXPECT_EQ(winport::AcpToUtf8("\xCA\xC7"), "是");
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_TRUE(IsDBCSLeadByte(0xCA));
    EXPECT_FALSE(IsDBCSLeadByte('A'));

    WCHAR wide[8] = {};
    // A length of -1 takes the terminator into the count: a, one wide character and the zero make
    // 3. The null buffer only asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xCA\xC7", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xCA\xC7", -1, wide, 8), 3);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], u'是');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xCA\xC7", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    char mb[8] = {};
    // Starts as TRUE so that FALSE afterwards shows the call has set it.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, mb, 8, nullptr, &usedDefault), 4);
    EXPECT_STREQ(mb, "a\xCA\xC7");
    EXPECT_FALSE(usedDefault);
    // 0xD800 is the first half of a surrogate pair with no second half after it, so it has no
    // character and becomes the default '?'.
    const WCHAR lone[] = {0xD800, u'b', 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, mb, 8, nullptr, &usedDefault), 3);
    EXPECT_STREQ(mb, "?b");
    EXPECT_TRUE(usedDefault);
}

TEST(Trace, SinkCapturesDebugOutputAndAsserts) {
    winport::TraceCapture capture;
    int hooked = 0;
    auto old = winport::SetAssertHook([&](const char*, int) { ++hooked; });
    OutputDebugString("one\n");
    winport::AssertFailed("here.cpp", 7); // what a failed ASSERT calls, in every build
    EXPECT_EQ(hooked, 1);
    TRACE("%s=%d\n", CString("two"), 2);
    // False on purpose: in a debug build this is the second call of the hook, after the direct one
    // above.
    ASSERT(1 + 1 == 3);
    int evaluated = 0;
    VERIFY(++evaluated == 1);
    // The hook holds a reference to hooked, so it must be taken out before this function ends.
    winport::SetAssertHook(old);
    const std::string text = capture.Text();
    EXPECT_EQ(text.find("one\nASSERT failed: here.cpp(7)\n"), 0u) << text;
    EXPECT_EQ(evaluated, 1); // VERIFY evaluates its argument in every build
#ifdef NDEBUG
    // Traces and assertions are compiled out.
    EXPECT_EQ(text.find("two"), std::string::npos) << text;
    EXPECT_EQ(hooked, 1);
#else
    EXPECT_NE(text.find("two=2\nASSERT failed: "), std::string::npos) << text;
    EXPECT_EQ(hooked, 2);
#endif
}
