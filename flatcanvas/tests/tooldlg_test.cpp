// The tool dialogs: their records (bytes at the slot, read back, kept on cancel and on a failed
// exchange), the spins' bounds, the anchor rule, the rounded rectangle's radius limit, the dialogs that
// store two records, and the sketches.
#include "dlgarcpara.h"
#include "dlgeditcmd.h"
#include "dlgellipsepara.h"
#include "dlgmeasurebox.h"
#include "dlgpointpos.h"
#include "dlgprintpara.h"
#include "dlgrectpara.h"
#include "dlgregpolygon.h"
#include "dlgsendtosymbol.h"
#include "dlgsimpletool.h"
#include "dlgsplittrans.h"
#include "shapelibrary.h"
#include "tooldlgtestdir.h"

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using namespace winport::user;

// One tool dialog: how to make it, a set of non-default values, and its members as text.
struct DialogCase {
    // Shown through SCOPED_TRACE, so that a failure inside a shared loop names the dialog it
    // belongs to.
    const char* name;
    // Serves twice: as the id of the dialog's template and as the slot of its record in
    // dlgPara.dat. RecordBytes and OnNextModal are both given this number.
    UINT id;
    // Bytes in the record. It is checked against GetDlgParaSize and against the length of golden,
    // so a field added to a dialog must be added here and in golden too.
    WORD size;
    // A factory rather than an object: the constructor reads the stored record, so a new dialog is
    // how a test reads back what an earlier one stored.
    std::function<std::unique_ptr<CDialog>()> make;
    // This and the next two take a plain CDialog, so that dialogs of unrelated classes fit into
    // one table; Case puts the cast to the real class inside them.
    std::function<WORD(CDialog&)> paraSize;
    std::function<void(CDialog&)> set;
    std::function<std::string(CDialog&)> values;
    // What values gives for a dialog made before its record was stored.
    std::string defaults;
    // What values gives for a new dialog after an OK. It is kept apart from the numbers in set
    // because a dialog may store a member and not take it back, as the multiple copy does with its
    // fill flags.
    std::string changed;
    // The record expected after OK, field by field in stored order. It fixes the file layout: two
    // fields swapped in both the writing and the reading would still pass the text comparison but
    // not this one.
    std::vector<BYTE> golden;
    int numberEdit; // an edit whose exchange fails on a text that is no number
};

template <class... V> std::string Text(V... v) {
    std::ostringstream out;
    ((out << v << ' '), ...);
    return out.str();
}

// Builds a row from functions written for the dialog's own class. T has to be named at the call:
// the rows pass generic lambdas, from which a std::function parameter cannot deduce it.
template <class T>
DialogCase Case(const char* name, UINT id, WORD size, std::function<void(T&)> set,
                std::function<std::string(T&)> values, std::string defaults, std::string changed,
                RecordBytesOf golden, int numberEdit) {
    // The fields follow the order of DialogCase, as this is aggregate initialisation. The
    // downcasts hold as long as a row's functions are given dialogs from the same row's make,
    // since that is where the T comes from.
    return {name,
            id,
            size,
            [] { return std::unique_ptr<CDialog>(new T()); },
            [](CDialog& d) { return static_cast<T&>(d).GetDlgParaSize(); },
            [set](CDialog& d) { set(static_cast<T&>(d)); },
            [values](CDialog& d) { return values(static_cast<T&>(d)); },
            defaults,
            changed,
            golden.bytes,
            numberEdit};
}

// The symbol library the send-to-symbol case stores: OK sends only into a library the dialog shows
// chosen, so it is made in a folder the settings list and name as the default one.
CString SymbolLibraryPath() {
    // One source for the path: the library is made here, and both the expected text and the golden
    // bytes of the send-to-symbol row are built from it. It can be called before the library
    // exists, as it touches no file.
    return winport::GetProgramFolder() + "lib\\a.smb";
}
// Runs from the row's set function and not while the table is built, so the check of the default
// values comes before the library and its settings are written. It may run several times in one
// test, as the units test calls set once for each list of changes.
CString ListSymbolLibrary() {
    const CString folder = winport::GetProgramFolder() + "lib";
    // Creating a folder that is already there is no error, so repeated calls pass through.
    std::filesystem::create_directories(winport::NativePath(folder));
    CString library = "a.smb";
    // Made on the first call only. Without this test a second call would create the library anew
    // or append symbols 4 to 6 to it.
    if (!PathFileExists(SymbolLibraryPath())) {
        EXPECT_TRUE(CreateNewSymbolmanage(folder, library, "a"));
        // Three symbols, so that a replace of symbol 3 names one.
        for (int i = 1; i <= 3; ++i) {
            // Widths 10, 20 and 30, so the three symbols differ from each other.
            CRingArray rings;
            rings.AddRectangle(CDPoint(0, 0), CDPoint(10.0 * i, 10), 0);
            EXPECT_TRUE(AddNewSymbolManage(SymbolLibraryPath(), rings));
        }
    }
    // Two settings files are involved: the list of symbol folders goes into one, the default
    // folder into the other. Both are needed, since the dialog offers the folders of the list and
    // opens on the one that the default names.
    CString listing = "baseset.ini", program;
    GetINIFileName(listing);
    GetINIFileName(program);
    WritePrivateProfileString("SYMBOL PATH", "Lib", folder, listing);
    WritePrivateProfileString("DEF SYMBOL", "PATH", folder, program);
    return SymbolLibraryPath();
}

// The order of the rows matters to the test that checks defaults. The star also stores the regular
// polygon's record and the polyline also stores the point's, so the polygon has to come before the
// star and the point before the polyline; the other way round their defaults would already be
// overwritten. The floats that set assigns are multiples of 0.25, which a float holds exactly and
// two decimals can show, so a trip through an edit's text can return the same bits.
std::vector<DialogCase> AllDialogs() {
    return {
        Case<CDlgEdgeNumber>(
            "edge number", 1405, 4, [](auto& d) { d.m_nEdgeNumber = 7; },
            [](auto& d) { return Text(d.m_nEdgeNumber); }, "5 ", "7 ", RecordBytesOf().I(7), 1407),
        Case<CDlgDupliCircle>(
            "circular duplication", 1423, 8,
            [](auto& d) {
                // The flag comes first in the record and the count second; as 1 and 12 differ, an
                // exchange of the two would be seen.
                d.m_bRotate = 1;
                d.m_nCopies = 12;
            },
            [](auto& d) { return Text(d.m_bRotate, d.m_nCopies); }, "0 3 ", "1 12 ",
            RecordBytesOf().I(1).I(12), 1476),
        Case<CDlgTableDef>(
            "table", 1433, 20,
            [](auto& d) {
                // Three floats and two ints, 5 x 4 = 20 bytes. The sizes are all different, so a
                // width stored in the height's place shows in the bytes.
                d.m_fCellWidth = 12.5f;
                d.m_fCellHeight = 8.25f;
                d.m_fSpacing = 1.5f;
                d.m_nRows = 4;
                d.m_nColumns = 6;
            },
            [](auto& d) {
                return Text(d.m_fCellWidth, d.m_fCellHeight, d.m_fSpacing, d.m_nRows, d.m_nColumns);
            },
            "0 0 0 0 0 ", "12.5 8.25 1.5 4 6 ", RecordBytesOf().F(12.5f).F(8.25f).F(1.5f).I(4).I(6), 1529),
        Case<CDlgRegpolygon>(
            "regular polygon", 1404, 20,
            [](auto& d) {
                // The centre has one negative coordinate, so the sign has to survive the edit, the
                // record and the reading back.
                d.m_nEdgeNumber = 8;
                d.m_fStartAngle = 15.5f;
                d.m_fCenterX = 10.25f;
                d.m_fCenterY = -20.5f;
                d.m_fRadius = 30;
            },
            [](auto& d) {
                return Text(d.m_nEdgeNumber, d.m_fStartAngle, d.m_fCenterX, d.m_fCenterY, d.m_fRadius);
            },
            "6 0 0 0 0 ", "8 15.5 10.25 -20.5 30 ", RecordBytesOf().I(8).F(15.5f).F(10.25f).F(-20.5f).F(30),
            1402),
        Case<CDlgStar>(
            "star", 1406, 24,
            [](auto& d) {
                // The first five fields are those of the regular polygon in the same order, and
                // the inner radius is added at the end: 20 + 4 = 24 bytes.
                d.m_nEdgeNumber = 5;
                d.m_fStartAngle = 90;
                d.m_fCenterX = 1;
                d.m_fCenterY = 2;
                d.m_fRadius = 40;
                d.m_fInnerRadius = 12.75f;
            },
            [](auto& d) {
                return Text(d.m_nEdgeNumber, d.m_fStartAngle, d.m_fCenterX, d.m_fCenterY, d.m_fRadius,
                            d.m_fInnerRadius);
            },
            "6 0 0 0 0 0 ", "5 90 1 2 40 12.75 ", RecordBytesOf().I(5).F(90).F(1).F(2).F(40).F(12.75f), 1409),
        Case<CDlgRectPara>(
            "rectangle", 1409, 20,
            [](auto& d) {
                // Height is stored before width. With 4 and 6 the two cannot be mistaken for each
                // other in the golden bytes.
                d.m_nAnchor = 4;
                d.m_fHeight = 4;
                d.m_fWidth = 6;
                d.m_fX = 10;
                d.m_fY = 20;
            },
            [](auto& d) { return Text(d.m_nAnchor, d.m_fHeight, d.m_fWidth, d.m_fX, d.m_fY); }, "0 0 0 0 0 ",
            "4 4 6 10 20 ", RecordBytesOf().I(4).F(4).F(6).F(10).F(20), 1420),
        Case<CDlgRoundRectPara>(
            "rounded rectangle", 1410, 28,
            [](auto& d) {
                // Radius 5 is below half the shorter side, 30 / 2 = 15, so the radius limit that
                // OK applies leaves it alone and the row tests storing only.
                d.m_nAnchor = 8;
                d.m_fHeight = 30;
                d.m_fWidth = 50;
                d.m_fX = 1.5f;
                d.m_fY = 2.5f;
                d.m_fRadius = 5;
                d.m_nStyle = 2;
            },
            [](auto& d) {
                return Text(d.m_nAnchor, d.m_fHeight, d.m_fWidth, d.m_fX, d.m_fY, d.m_fRadius, d.m_nStyle);
            },
            "0 0 0 0 0 0 0 ", "8 30 50 1.5 2.5 5 2 ",
            RecordBytesOf().I(8).F(30).F(50).F(1.5f).F(2.5f).F(5).I(2), 1406),
        Case<CDlgRoundRectInit>(
            "rounded rectangle start", 1407, 12,
            [](auto& d) {
                // The check is set because the radius edit is enabled with it; the later dialogs
                // of this row open with the stored check and so with the edit enabled.
                d.m_bFixed = 1;
                d.m_fRadius = 3.5f;
                d.m_nStyle = 1;
            },
            [](auto& d) { return Text(d.m_bFixed, d.m_fRadius, d.m_nStyle); }, "0 0 0 ", "1 3.5 1 ",
            RecordBytesOf().I(1).F(3.5f).I(1), 1406),
        Case<CDlgEllipsePara>(
            "ellipse", 1412, 16,
            [](auto& d) {
                // Centre first, then the two half axes, four floats in 16 bytes.
                d.m_fCenterX = 5.5f;
                d.m_fCenterY = -6.25f;
                d.m_fHalfX = 20;
                d.m_fHalfY = 10;
            },
            [](auto& d) { return Text(d.m_fCenterX, d.m_fCenterY, d.m_fHalfX, d.m_fHalfY); }, "0 0 0 0 ",
            "5.5 -6.25 20 10 ", RecordBytesOf().F(5.5f).F(-6.25f).F(20).F(10), 1441),
        Case<CDlgArcRectPara>(
            "arc in a rectangle", 1413, 20,
            [](auto& d) {
                // The arc kind is missing from the text and from the golden bytes on purpose: it
                // is no part of the record, which ends after the length.
                d.m_bSide = 1;
                d.m_fX = 3;
                d.m_fY = 4;
                d.m_fHeight = 5.5f;
                d.m_fLength = 22;
            },
            [](auto& d) { return Text(d.m_bSide, d.m_fX, d.m_fY, d.m_fHeight, d.m_fLength); }, "0 0 0 0 0 ",
            "1 3 4 5.5 22 ", RecordBytesOf().I(1).F(3).F(4).F(5.5f).F(22), 1420),
        Case<CDlgPointPos>(
            "point", 1408, 8,
            [](auto& d) {
                d.m_fX = 11.25f;
                d.m_fY = -7.5f;
            },
            [](auto& d) { return Text(d.m_fX, d.m_fY); }, "0 0 ", "11.25 -7.5 ",
            RecordBytesOf().F(11.25f).F(-7.5f), 1419),
        Case<CDlgPolylinePara>(
            "polyline", 1415, 12,
            [](auto& d) {
                // The flag is 1 by default, so the row sets 0; setting 1 would not show whether it
                // was stored at all.
                d.m_fX = 1.25f;
                d.m_fY = 2.5f;
                d.m_bFlag = 0;
            },
            [](auto& d) { return Text(d.m_fX, d.m_fY, d.m_bFlag); }, "0 0 1 ", "1.25 2.5 0 ",
            RecordBytesOf().F(1.25f).F(2.5f).I(0), 1419),
        Case<CDlgSendToSymbol>(
            "send to symbol library", 1450, 136,
            [](auto& d) {
                // The library has to exist and be listed before DoModal, since OK is refused when
                // no library is chosen. Position 3 is its last symbol and mode 1 needs a symbol at
                // that place. The record is the path's 128 byte field and two ints: 128 + 4 + 4 =
                // 136.
                d.m_strPath = ListSymbolLibrary();
                d.m_nPosition = 3;
                d.m_nMode = 1;
            },
            [](auto& d) { return Text((const char*)d.m_strPath, d.m_nPosition, d.m_nMode); }, " 1 0 ",
            std::string(SymbolLibraryPath()) + " 3 1 ",
            RecordBytesOf().T((const char*)SymbolLibraryPath()).I(3).I(1), 1557),
        Case<CDlgMeasureBox>(
            "measure box", 1451, 32,
            [](auto& d) {
                // Bottom as top disables the bottom edit, yet 2.5 is expected in the record: a
                // disabled edit still takes part in the exchange. All round stays clear here, as
                // setting it would also show the two other checks as set.
                d.m_bBottomAsTop = 1;
                d.m_fBottom = 2.5f;
                d.m_fLeft = 3.5f;
                d.m_fRight = 4.5f;
                d.m_fTop = 5.5f;
                d.m_nMode = 1;
            },
            [](auto& d) {
                return Text(d.m_bAllRound, d.m_bBottomAsTop, d.m_bRightAsLeft, d.m_fBottom, d.m_fLeft,
                            d.m_fRight, d.m_fTop, d.m_nMode);
            },
            "0 0 0 0 0 0 0 0 ", "0 1 0 2.5 3.5 4.5 5.5 1 ",
            RecordBytesOf().I(0).I(1).I(0).F(2.5f).F(3.5f).F(4.5f).F(5.5f).I(1), 1560),
        Case<CDlgThreePointArc>(
            "three-point arc", 1411, 24,
            [](auto& d) {
                // Three points as x, y pairs; the six values are all different, so points stored
                // in another order would be seen.
                d.m_fX1 = 1;
                d.m_fY1 = 2.5f;
                d.m_fX2 = -3;
                d.m_fY2 = 4;
                d.m_fX3 = 5.25f;
                d.m_fY3 = 6;
            },
            [](auto& d) { return Text(d.m_fX1, d.m_fY1, d.m_fX2, d.m_fY2, d.m_fX3, d.m_fY3); },
            "0 0 0 0 0 0 ", "1 2.5 -3 4 5.25 6 ", RecordBytesOf().F(1).F(2.5f).F(-3).F(4).F(5.25f).F(6),
            1439),
        Case<CDlgArcCenterPara>(
            "arc by its centre", 1414, 28,
            [](auto& d) {
                // m_nArcKind is left out here and out of the golden bytes but is part of the text:
                // it comes back as 0 because the 28 byte record has no field for it.
                d.m_fCenterX = 1;
                d.m_fCenterY = 2;
                d.m_fHalfX = 30;
                d.m_fHalfY = 15;
                d.m_bDirection = 1;
                d.m_fStartAngle = 12.5f;
                d.m_fEndAngle = -45;
            },
            [](auto& d) {
                return Text(d.m_fCenterX, d.m_fCenterY, d.m_fHalfX, d.m_fHalfY, d.m_bDirection, d.m_fStartAngle,
                            d.m_fEndAngle, d.m_nArcKind);
            },
            "0 0 0 0 0 0 0 0 ", "1 2 30 15 1 12.5 -45 0 ",
            RecordBytesOf().F(1).F(2).F(30).F(15).I(1).F(12.5f).F(-45), 1402),
        Case<CDlgLineArcStyle>(
            "line-arc arrow style", 1438, 20,
            [](auto& d) {
                // The style is an int and comes first; the four floats after it follow in the
                // order the members are set here.
                d.m_nStyle = 3;
                d.m_fHeadWidth = 4;
                d.m_fBarbDepth = 1.5f;
                d.m_fHeadLength = 6;
                d.m_fShaftWidth = 0.75f;
            },
            [](auto& d) {
                return Text(d.m_nStyle, d.m_fHeadWidth, d.m_fBarbDepth, d.m_fHeadLength, d.m_fShaftWidth);
            },
            "0 0 0 0 0 ", "3 4 1.5 6 0.75 ", RecordBytesOf().I(3).F(4).F(1.5f).F(6).F(0.75f), 1536),
        Case<CDlgPalSplit>(
            "parallel split", 1419, 16,
            [](auto& d) {
                // Direction, angle, width and gap, in that order; the two lengths are 5 and 1.25
                // so that they cannot change places unseen.
                d.m_nDirection = 2;
                d.m_fAngle = 30;
                d.m_fWidth = 5;
                d.m_fGap = 1.25f;
            },
            [](auto& d) { return Text(d.m_nDirection, d.m_fAngle, d.m_fWidth, d.m_fGap); }, "0 0 0 0 ",
            "2 30 5 1.25 ", RecordBytesOf().I(2).F(30).F(5).F(1.25f), 1464),
        Case<CDlgRingSplit>(
            "ring split", 1420, 16,
            [](auto& d) {
                // The defaults of this dialog are not zero, and 0.2, 0.4 and 0.8 have no exact
                // float; they are compared as text and never as bytes.
                d.m_bFlag = 1;
                d.m_fWidth = 2;
                d.m_fGap = 3;
                d.m_fFirst = 4.5f;
            },
            [](auto& d) { return Text(d.m_bFlag, d.m_fWidth, d.m_fGap, d.m_fFirst); }, "0 0.2 0.4 0.8 ",
            "1 2 3 4.5 ", RecordBytesOf().I(1).F(2).F(3).F(4.5f), 1466),
        Case<CDlgRaySplit>(
            "ray split", 1421, 12,
            [](auto& d) {
                // A negative sector is accepted and stored as typed.
                d.m_fSector = -30;
                d.m_fGap = 2.5f;
                d.m_fStart = 45;
            },
            [](auto& d) { return Text(d.m_fSector, d.m_fGap, d.m_fStart); }, "10 5 0 ", "-30 2.5 45 ",
            RecordBytesOf().F(-30).F(2.5f).F(45), 1403),
        Case<CDlgTrans2D>(
            "2D transform", 1439, 16,
            [](auto& d) {
                // The kind and three floats; one offset is negative and the other has a fraction,
                // so both survive the edit in their signed form.
                d.m_nKind = 2;
                d.m_fAngle = 15;
                d.m_fX = -10;
                d.m_fY = 20.5f;
            },
            [](auto& d) { return Text(d.m_nKind, d.m_fAngle, d.m_fX, d.m_fY); }, "0 0 0 0 ", "2 15 -10 20.5 ",
            RecordBytesOf().I(2).F(15).F(-10).F(20.5f), 1540),
        Case<CDlgStretchPara>(
            "stretch", 1441, 32,
            [](auto& d) {
                // By default three of the four flags are set, so two of those are cleared here and
                // the clear one is set. The record then ends 1, 1, 0, 0, which differs from the
                // default 0, 1, 1, 1.
                d.m_fXPercent = 50;
                d.m_fYPercent = 200;
                d.m_fWidth = 12;
                d.m_fHeight = 8;
                d.m_bBySize = 1;
                d.m_bXOn = 1;
                d.m_bYOn = 0;
                d.m_bProp = 0;
            },
            [](auto& d) {
                return Text(d.m_fXPercent, d.m_fYPercent, d.m_fWidth, d.m_fHeight, d.m_bBySize, d.m_bXOn, d.m_bYOn,
                            d.m_bProp);
            },
            "100 100 0 0 0 1 1 1 ", "50 200 12 8 1 1 0 0 ",
            RecordBytesOf().F(50).F(200).F(12).F(8).I(1).I(1).I(0).I(0), 1422),
        Case<CDlgRoundAngle>(
            "corner rounding", 1426, 16,
            [](auto& d) {
                // The percentage starts at 50 and not at 0, so 25 is a change from the default
                // like the other fields.
                d.m_fRadius = 3;
                d.m_fDistance = 4;
                d.m_fPercent = 25;
                d.m_nMethod = 2;
            },
            [](auto& d) { return Text(d.m_fRadius, d.m_fDistance, d.m_fPercent, d.m_nMethod); }, "0 0 50 0 ",
            "3 4 25 2 ", RecordBytesOf().F(3).F(4).F(25).I(2), 1485),
        Case<CDlgPrintPara>(
            "print", 1538, 32,
            [](auto& d) {
                // The four flags alternate 1, 0, 1, 0, so any two neighbours exchanged would
                // change the golden bytes. The choice starts at 4 and the scale at 100, and both
                // are moved away from that.
                d.m_bFlag1 = 1;
                d.m_bFit = 0;
                d.m_bFlag2 = 1;
                d.m_bUseColor = 0;
                d.m_nColor = 3;
                d.m_nNumber = 2;
                d.m_fScale = 75;
                d.m_nChoice = 1;
            },
            [](auto& d) {
                return Text(d.m_bFlag1, d.m_bFit, d.m_bFlag2, d.m_bUseColor, d.m_nColor, d.m_nNumber, d.m_fScale,
                            d.m_nChoice);
            },
            "0 0 0 0 0 0 100 4 ", "1 0 1 0 3 2 75 1 ",
            RecordBytesOf().I(1).I(0).I(1).I(0).I(3).I(2).F(75).I(1), 1503),
        // ---- the edit command dialogs
        Case<CDlgPrecision>(
            "precision", 1427, 4, [](auto& d) { d.m_fPrecision = 0.25f; },
            [](auto& d) { return Text(d.m_fPrecision); }, "1 ", "0.25 ", RecordBytesOf().F(0.25f), 1488),
        Case<CDlgMoveDist>(
            "move by distance", 1422, 12,
            [](auto& d) {
                // Two signed distances and the flag, 12 bytes. The flag is set because it is clear
                // by default.
                d.m_fX = 12.5f;
                d.m_fY = -4;
                d.m_bRelative = 1;
            },
            [](auto& d) { return Text(d.m_fX, d.m_fY, d.m_bRelative); }, "0 0 0 ", "12.5 -4 1 ",
            RecordBytesOf().F(12.5f).F(-4).I(1), 1419),
        // The fill flags are stored but come back clear.
        Case<CDlgMultiCopy>(
            "multiple copy", 184, 28,
            [](auto& d) {
                // Traced through: the record holds 2.5, 4, 1, 1.5, 3, 1, 0, while a new dialog
                // shows 2.5, 4, 0, 1.5, 3, 0, 0. This is the row for which golden and changed
                // differ in more than form.
                d.m_fGapX = 2.5f;
                d.m_nCountX = 4;
                d.m_bFillX = 1;
                d.m_fGapY = 1.5f;
                d.m_nCountY = 3;
                d.m_bFillY = 1;
                d.m_nChoice = 0;
            },
            [](auto& d) {
                return Text(d.m_fGapX, d.m_nCountX, d.m_bFillX, d.m_fGapY, d.m_nCountY, d.m_bFillY, d.m_nChoice);
            },
            "0 1 0 0 1 0 1 ", "2.5 4 0 1.5 3 0 0 ", RecordBytesOf().F(2.5f).I(4).I(1).F(1.5f).I(3).I(1).I(0),
            1230),
        Case<CDlgOffsetGraphics>(
            "outline offset", 1416, 16,
            [](auto& d) {
                // The count is 1 by default and the spin does not step below that; 5 is stored
                // unchanged.
                d.m_fDistance = 1.25f;
                d.m_nCount = 5;
                d.m_nMode = 2;
                d.m_nStyle = 1;
            },
            [](auto& d) { return Text(d.m_fDistance, d.m_nCount, d.m_nMode, d.m_nStyle); }, "0 1 0 0 ",
            "1.25 5 2 1 ", RecordBytesOf().F(1.25f).I(5).I(2).I(1), 1452),
        Case<CDlgPasteByLine>(
            "paste along a line", 1003, 16,
            [](auto& d) {
                // Both flags are set since they are clear by default; the float and the count are
                // 1 by default and move to 2.5 and 7.
                d.m_bFlag = 1;
                d.m_bFlag2 = 1;
                d.m_fValue = 2.5f;
                d.m_nCount = 7;
            },
            [](auto& d) { return Text(d.m_bFlag, d.m_bFlag2, d.m_fValue, d.m_nCount); }, "0 0 1 1 ",
            "1 1 2.5 7 ", RecordBytesOf().I(1).I(1).F(2.5f).I(7), 1012),
        Case<CDlgQuickIntersect>(
            "quick intersection", 1453, 8,
            [](auto& d) {
                // Two floats alone; the defaults 0.5 and 3 show that a missing record does not
                // simply give zeros.
                d.m_fFirst = 0.75f;
                d.m_fSecond = 4.5f;
            },
            [](auto& d) { return Text(d.m_fFirst, d.m_fSecond); }, "0.5 3 ", "0.75 4.5 ",
            RecordBytesOf().F(0.75f).F(4.5f), 1579),
        Case<CDlgAngleSmooth>(
            "corner smoothing", 1452, 16,
            [](auto& d) {
                // The middle flag stays clear between two set ones, so a shift by one field would
                // show.
                d.m_bFlag1 = 1;
                d.m_bFlag3 = 1;
                d.m_fValue = 0.5f;
            },
            [](auto& d) { return Text(d.m_bFlag1, d.m_bFlag2, d.m_bFlag3, d.m_fValue); }, "0 0 0 0.1 ",
            "1 0 1 0.5 ", RecordBytesOf().I(1).I(0).I(1).F(0.5f), 1576),
        Case<CDlgTableLineStyle>(
            "table line style", 1437, 8,
            [](auto& d) {
                // The float is stored before the choice, unlike in the rows where the int comes
                // first.
                d.m_fWidth = 0.5f;
                d.m_nChoice = 8;
            },
            [](auto& d) { return Text(d.m_fWidth, d.m_nChoice); }, "0.2 0 ", "0.5 8 ",
            RecordBytesOf().F(0.5f).I(8), 1497),
        Case<CDlgTableSplit>(
            "table split", 1436, 8,
            [](auto& d) {
                // Columns are stored before rows, the reverse of the table dialog's record, where
                // the rows come first.
                d.m_nColumns = 4;
                d.m_nRows = 6;
            },
            [](auto& d) { return Text(d.m_nColumns, d.m_nRows); }, "2 2 ", "4 6 ", RecordBytesOf().I(4).I(6),
            1009),
    };
}

// Takes each dialog through four stages: defaults before a record exists, OK, cancel, and an OK
// refused for a bad number. The records share one file, so the later rows run against a file that
// already holds the earlier ones.
TEST_F(ToolDialogTest, RecordsAreStoredOnOkOnlyAndReadBack) {
    // The first dialog creates the missing file as zero bytes before its record is looked up.
    EXPECT_FALSE(std::filesystem::exists(m_native + "/chs/dlgPara.dat"));
    // A failed ASSERT in this body ends the whole test and leaves the remaining dialogs unchecked.
    for (const DialogCase& c : AllDialogs()) {
        SCOPED_TRACE(c.name);
        // Constructed before the row's record was stored, which is why it shows the defaults.
        std::unique_ptr<CDialog> first = c.make();
        EXPECT_EQ(c.paraSize(*first), c.size);
        EXPECT_EQ(first->GetTemplateId(), c.id);
        EXPECT_EQ(c.values(*first), c.defaults);
        // An ASSERT, because the byte comparisons below mean nothing when the expected record
        // itself has the wrong length.
        ASSERT_EQ(c.golden.size(), c.size);

        // Confirmed with the values passed in: they go through the controls into the record.
        c.set(*first);
        // No script is set for this run; the dialog is expected to end with OK as it stands.
        EXPECT_EQ(first->DoModal(), IDOK);
        EXPECT_EQ(RecordBytes((WORD)c.id, c.size), c.golden);
        // Read through a new dialog's constructor, so this covers the reading side; the line
        // before covers the writing side.
        EXPECT_EQ(c.values(*c.make()), c.changed);

        // Cancelled after a change, or left open by a value that is no number: the file stays as it was.
        const std::vector<BYTE> before = FileBytes();
        std::unique_ptr<CDialog> cancelled = c.make();
        // The script has to be set before DoModal, which does not return until the dialog has
        // ended. "99" is a valid number, so it is the cancel alone that keeps it out of the file.
        OnNextModal(c.id, [&](CDialog& d) {
            Type(&d, c.numberEdit, "99");
            Click(&d, IDCANCEL);
        });
        EXPECT_EQ(cancelled->DoModal(), IDCANCEL);
        // The whole file is compared and not just this record, so a write into another dialog's
        // slot is noticed as well.
        EXPECT_EQ(FileBytes(), before);

        // The boxes are cleared so that the count of one below belongs to the refused OK.
        ClearMessageBoxes();
        std::unique_ptr<CDialog> failed = c.make();
        OnNextModal(c.id, [&](CDialog& d) {
            Type(&d, c.numberEdit, "abc");
            Click(&d, IDOK);
            // The refused OK must leave the dialog open with one message. The script then cancels,
            // since nothing else would end the modal run.
            EXPECT_FALSE(d.HasEnded());
            EXPECT_EQ(MessageBoxes().size(), 1u);
            Click(&d, IDCANCEL);
        });
        EXPECT_EQ(failed->DoModal(), IDCANCEL);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(c.values(*c.make()), c.changed);
    }
    // However few records were written, the file has at least its full size, so a slot can be
    // looked up at its place.
    EXPECT_GE(FileBytes().size(), (size_t)DLGPARA_FILE_SIZE);
}

// The options change the user's units while a tool dialog is open (once, or twice and back): OK with no
// value touched stores the values it was opened with, bit for bit.
TEST_F(ToolDialogTest, AChangeOfUnitsWhileTheDialogIsOpenStoresTheValuesShown) {
    // The units are kept in the system parameter file; the test changes them there and leaves the
    // open dialog alone.
    CString sysFile;
    GetSystemParaFileName(sysFile);
    // Starts from the millimetre unit of the given block and changes three fields, so the rest of
    // the structure keeps valid contents. The labels passed are at most four characters long,
    // which strcpy relies on, as it does not check the size of szLabel.
    auto unit = [](int block, double factor, int decimals, const char* label) {
        tagLENGTHUNIT u = MillimetreUnit(block);
        u.dFactor = factor;
        u.nDecimals = decimals;
        strcpy(u.szLabel, label);
        return u;
    };
    // Writes length and speed together. The ASSERTs leave this lambda only; the test goes on after
    // a failed write.
    auto store = [&](const tagLENGTHUNIT& length, const tagLENGTHUNIT& speed) {
        ASSERT_TRUE(WriteSystemPara(sysFile, SYSPARA_LENGTH_UNIT_BLOCK, &length));
        ASSERT_TRUE(WriteSystemPara(sysFile, SYSPARA_SPEED_UNIT_BLOCK, &speed));
    };
    // Factors are millimetres per unit, and the number of decimals differs too. The loss this
    // guards against: 12.5 mm shown in inches with three decimals is 0.492, and 0.492 x 25.4 gives
    // 12.4968 back, not 12.5.
    const tagLENGTHUNIT mm = unit(SYSPARA_LENGTH_UNIT_BLOCK, 1, 2, "mm"),
                        inch = unit(SYSPARA_LENGTH_UNIT_BLOCK, 25.4, 3, "in"),
                        cm = unit(SYSPARA_LENGTH_UNIT_BLOCK, 10, 1, "cm");
    // The inch speed goes with whichever length unit is stored later, so the speed stays changed
    // even where the length returns to millimetres.
    const tagLENGTHUNIT mms = unit(SYSPARA_SPEED_UNIT_BLOCK, 1, 1, "mm/s"),
                        ins = unit(SYSPARA_SPEED_UNIT_BLOCK, 25.4, 2, "in/s");
    // The last list ends on the unit the dialog was opened with: a check that compares just the
    // first and the last unit would see no change there.
    const std::vector<std::vector<tagLENGTHUNIT>> changes = {{inch}, {inch, cm}, {cm, mm}};
    for (const DialogCase& c : AllDialogs()) {
        for (const auto& later : changes) {
            SCOPED_TRACE(std::string(c.name) + ", changes " + std::to_string(later.size()) + " to " +
                         later.back().szLabel);
            // Back to millimetres before the dialog is made, since the round before left other
            // units in the file.
            store(mm, mms);
            std::unique_ptr<CDialog> dlg = c.make();
            c.set(*dlg);
            // Runs while the dialog is open: its edits were filled in millimetres and OK is
            // pressed under the new units.
            OnNextModal(c.id, [&](CDialog& d) {
                for (const tagLENGTHUNIT& u : later)
                    store(u, ins);
                Click(&d, IDOK);
            });
            EXPECT_EQ(dlg->DoModal(), IDOK);
            // The same bytes as without a change of units, exact to the bit; a conversion by way
            // of the rounded text would fail here.
            EXPECT_EQ(RecordBytes((WORD)c.id, c.size), c.golden);
        }
    }
}

TEST_F(ToolDialogTest, WithoutTheFileTheDefaultsStayAndNothingIsStored) {
    // A folder in place of the file: it cannot be opened.
    std::filesystem::create_directories(m_native + "/chs/dlgPara.dat");
    // The constructor tries to read the record as well; the failure shows just in the default
    // value.
    CDlgEdgeNumber dlg;
    EXPECT_EQ(dlg.m_nEdgeNumber, 5);
    // The failure is reported by the return value.
    EXPECT_FALSE(dlg.LoadDlgPara());
    dlg.m_nEdgeNumber = 9;
    // The dialog still ends with OK: being unable to store the record does not hold the user up,
    // and no message is shown for it.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // A new dialog shows 5 and not 9, so the 9 was not kept anywhere.
    EXPECT_EQ(CDlgEdgeNumber().m_nEdgeNumber, 5);
    EXPECT_TRUE(MessageBoxes().empty());
}

// The field is a fixed array of 128 bytes holding at most 127 bytes of text and a zero.
TEST_F(ToolDialogTest, TextFieldsAreCutAtACharacterBoundary) {
    char field[flatcanvas::DLGPARA_TEXT_SIZE];
    // 126 ASCII bytes then a double-byte character: the character does not fit into 127 bytes.
    CString text = CString(std::string(126, 'a').c_str()) + "\xB0\xA1" + "tail";
    // 126 + 2 = 128 bytes would be needed up to the end of the double-byte character. Cutting at
    // 127 would leave its first byte alone, so the whole character goes, and "tail" with it.
    flatcanvas::TextToField(field, text);
    EXPECT_EQ(std::string(flatcanvas::FieldToText(field)), std::string(126, 'a'));
    // Would be 0xB0, the first byte of the character, if the cut ignored character boundaries.
    EXPECT_EQ(field[126], 0);
    EXPECT_EQ(field[127], 0);
    // A field with no zero byte (a damaged file) gives its 128 bytes, no more.
    memset(field, 'b', sizeof field);
    // With no zero to stop at, reading has to stop at the end of the array.
    EXPECT_EQ(flatcanvas::FieldToText(field).GetLength(), 128);
}

// ---- spins

struct SpinCase {
    // Names the case in failure output.
    const char* name;
    UINT id;
    // A factory, as in DialogCase, so that the cases do not share a dialog object.
    std::function<std::unique_ptr<CDialog>()> make;
    // Control ids: the edit that shows the number and the spin whose arrows change it.
    int edit, spin;
    // Typed into the edit as text, so a case can start from values beyond those the arrows reach,
    // such as 0 for the offset count.
    const char* start;
    int delta; // arrow clicks: up positive
    // A double, since angles go through the same comparison; it holds any 32-bit int exactly, so
    // the cases at the int's ends lose nothing.
    double expected;
    // Whether the step leaves a part of the dialog to be painted. It is set for the polygon's
    // corner count, where a sketch depends on the number, and there even when the bound keeps the
    // number at 3.
    bool repaints;
};

// Gives a function that makes a new T at each call; the table stores the function, so no dialog
// exists until its case runs.
template <class T> std::function<std::unique_ptr<CDialog>()> Make() {
    return [] { return std::unique_ptr<CDialog>(new T()); };
}

TEST_F(ToolDialogTest, SpinsKeepTheirBounds) {
    // Worked through: edges 4 - 2 = 2 is raised to 3; angle 10 - 20 stops at 0 and 350 + 20 at
    // 360. For the copies across a 0 counts as 1, so one step up gives 2. The offset count does
    // not step below 1, but a typed 0 is left as it is on a step down. Counts called unbounded go
    // below zero. The lowest int is written with a decimal point because 2147483648 does not fit
    // an int before the minus is applied.
    const SpinCase cases[] = {
        {"edges down to the bound", 1405, Make<CDlgEdgeNumber>(), 1407, 1408, "4", -2, 3, false},
        {"edges up", 1405, Make<CDlgEdgeNumber>(), 1407, 1408, "4", 2, 6, false},
        {"polygon corners", 1404, Make<CDlgRegpolygon>(), 1407, 1408, "3", -1, 3, true},
        {"polygon corners up", 1404, Make<CDlgRegpolygon>(), 1407, 1408, "3", 4, 7, true},
        {"copies unbounded", 1423, Make<CDlgDupliCircle>(), 1476, 1474, "0", -5, -5, false},
        {"rows", 1433, Make<CDlgTableDef>(), 1007, 1151, "1", -1, 1, false},
        {"columns", 1433, Make<CDlgTableDef>(), 1009, 1152, "2", 3, 5, false},
        {"start angle not above 0", 1404, Make<CDlgRegpolygon>(), 1402, 1410, "10", -20, 0, false},
        {"start angle to 0 exactly", 1404, Make<CDlgRegpolygon>(), 1402, 1410, "1", -1, 0, false},
        {"start angle 360 or more", 1406, Make<CDlgStar>(), 1402, 1410, "350", 20, 360, false},
        {"start angle inside", 1406, Make<CDlgStar>(), 1402, 1410, "180", 1, 181, false},
        {"symbol position", 1450, Make<CDlgSendToSymbol>(), 1557, 1558, "2", -3, 1, false},
        {"copies across: 0 counts as 1", 184, Make<CDlgMultiCopy>(), 1230, 1216, "0", 1, 2, false},
        {"copies across: a step to 0 gives 1", 184, Make<CDlgMultiCopy>(), 1230, 1216, "1", -1, 1, false},
        {"copies down", 184, Make<CDlgMultiCopy>(), 1233, 1217, "3", -1, 2, false},
        {"offset count stops at 1", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "2", -1, 1, false},
        {"offset count: a long step down too", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "2", -3, 1, false},
        {"offset count at 1", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "1", -1, 1, false},
        {"offset count typed 0 is kept", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "0", -1, 0, false},
        {"offset count up from 0", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "0", 2, 2, false},
        {"paste count unbounded", 1003, Make<CDlgPasteByLine>(), 1012, 1474, "1", -3, -2, false},
        {"table columns unbounded", 1436, Make<CDlgTableSplit>(), 1009, 1152, "1", -2, -1, false},
        {"table rows", 1436, Make<CDlgTableSplit>(), 1007, 1151, "2", 3, 5, false},
        // At the int's ends a step past them stays there: it never wraps to the other end.
        {"edges at the int's top", 1405, Make<CDlgEdgeNumber>(), 1407, 1408, "2147483647", 1, 2147483647, false},
        {"copies at the int's bottom", 1423, Make<CDlgDupliCircle>(), 1476, 1474, "-2147483648", -1, -2147483648.0,
         false},
        {"copies across at the int's top", 184, Make<CDlgMultiCopy>(), 1230, 1216, "2147483647", 1, 2147483647,
         false},
        {"copies across at the int's bottom", 184, Make<CDlgMultiCopy>(), 1230, 1216, "-2147483648", -1,
         -2147483648.0, false},
        {"offset count at the int's top", 1416, Make<CDlgOffsetGraphics>(), 1452, 1453, "2147483647", 1, 2147483647,
         false},
        {"table rows at the int's top", 1436, Make<CDlgTableSplit>(), 1007, 1151, "2147483647", 1, 2147483647,
         false},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        OnNextModal(c.id, [&](CDialog& d) {
            // The case's start text replaces whatever an earlier record or the default put there.
            Type(&d, c.edit, c.start);
            // Paints what is pending, typing included; otherwise GetUpdateRect below would report
            // that area and not what the spin caused.
            d.UpdateWindow();
            SpinClick(d.GetDlgItem(c.spin)->m_hWnd, c.delta);
            CString text;
            d.GetDlgItemText(c.edit, text);
            // Read back as a number, so the comparison does not depend on how many decimals the
            // edit shows.
            EXPECT_DOUBLE_EQ(atof(text), c.expected);
            CRect update;
            EXPECT_EQ(d.GetUpdateRect(&update) != FALSE, c.repaints);
            // Cancelled, so no case stores a record that a later case of the same dialog would
            // start from.
            Click(&d, IDCANCEL);
        });
        dlg->DoModal();
    }
}

// ---- rectangles

TEST_F(ToolDialogTest, GetRectPutsTheReferencePointAtTheAnchor) {
    // X 10, Y 20, width 6, height 4: (left, bottom) and (right, top) for each anchor.
    const double expected[9][4] = {
        {10, 16, 16, 20}, {7, 16, 13, 20}, {4, 16, 10, 20}, // reference point on the top edge
        {10, 18, 16, 22}, {7, 18, 13, 22}, {4, 18, 10, 22}, // at the middle height
        {10, 20, 16, 24}, {7, 20, 13, 24}, {4, 20, 10, 24}, // on the bottom edge
    };
    // No window is needed: GetRect works from the members alone.
    CDlgRectPara dlg;
    dlg.m_fX = 10;
    dlg.m_fY = 20;
    dlg.m_fWidth = 6;
    dlg.m_fHeight = 4;
    // The anchor counts left to right, then top to bottom. Anchor % 3 tells whether X is the left
    // edge, the middle or the right edge: left is 10, 10 - 3 = 7 or 10 - 6 = 4. Anchor / 3 does
    // the same for Y with the top, middle and bottom: bottom is 20 - 4 = 16, 20 - 2 = 18 or 20. Y
    // grows upwards, so p1 is the lower left corner.
    for (int anchor = 0; anchor < 9; ++anchor) {
        dlg.m_nAnchor = anchor;
        CDPoint p1, p2;
        dlg.GetRect(p1, p2);
        EXPECT_DOUBLE_EQ(p1.x, expected[anchor][0]) << anchor;
        EXPECT_DOUBLE_EQ(p1.y, expected[anchor][1]) << anchor;
        EXPECT_DOUBLE_EQ(p2.x, expected[anchor][2]) << anchor;
        EXPECT_DOUBLE_EQ(p2.y, expected[anchor][3]) << anchor;
    }
}

TEST_F(ToolDialogTest, RoundedRectangleRadiusIsLimitedToTheRectangle) {
    // The limit is half the shorter side: 10 x 40 allows 5, so 8 becomes 5 and 4 stays. A negative
    // radius gives the limit itself, -3 in 10 x 4 becoming 2, and a width of 0 allows nothing but
    // 0.
    const struct {
        float width, height, radius, stored;
    } cases[] = {{10, 4, -3, 2}, {10, 40, 8, 5}, {10, 40, 4, 4}, {0, 4, 1, 0}, {10, 4, NAN, 2}};
    for (const auto& c : cases) {
        CDlgRoundRectPara dlg;
        dlg.m_fWidth = c.width;
        dlg.m_fHeight = c.height;
        dlg.m_fRadius = c.radius;
        // NAN marks the row that enters its radius through the edit; the two texts in the script
        // take its place.
        if (std::isnan(c.radius))
            OnNextModal(IDD_DLGROUNDRECTPARA, [](CDialog& d) {
                // The largest float is about 3.4e38, so 1e40 cannot be held, while 3e38 can.
                // Doubled it is 6e38 and overflows, so a limit that compares twice the radius with
                // a side has to cope with that; the expected result is the limit, 4 / 2 = 2.
                d.SetDlgItemText(IDC_RADIUS, "1e40"); // beyond a float: refused as no number
                Click(&d, IDOK);
                EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
                d.SetDlgItemText(IDC_RADIUS, "3e38"); // twice it is beyond a float: not comparable
                Click(&d, IDOK);
            });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Checked twice: the member the caller reads after OK, and on the next line the record as
        // a new dialog sees it. The limit has to be applied before the record is written for both
        // to agree.
        EXPECT_FLOAT_EQ(dlg.m_fRadius, c.stored) << c.width << " " << c.height << " " << c.radius;
        EXPECT_FLOAT_EQ(CDlgRoundRectPara().m_fRadius, c.stored);
    }
    // Only record 1410 is stored.
    EXPECT_TRUE(RecordBytes(IDD_DLGRECTPARA, 20).empty());
}

TEST_F(ToolDialogTest, RoundRectStartEnablesTheRadiusWithItsCheckBox) {
    // Both stored states are tried, and each is toggled once, so the edit is seen going on and
    // going off.
    for (int fixed : {0, 1}) {
        // This dialog only stores the check; the next one shows that the enabled state is set up
        // from the record on opening, before a click.
        CDlgRoundRectInit dlg;
        dlg.m_bFixed = fixed;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        CDlgRoundRectInit again;
        OnNextModal(IDD_DLGROUNDRECTINIT, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItem(IDC_RADIUS)->IsWindowEnabled() != FALSE, fixed == 1);
            // The click has to change the edit at once, without waiting for OK.
            Click(&d, IDC_ROUNDRECT_FIXED);
            EXPECT_EQ(d.GetDlgItem(IDC_RADIUS)->IsWindowEnabled() != FALSE, fixed == 0);
            Click(&d, IDCANCEL);
        });
        again.DoModal();
    }
}

// ---- records shared by two dialogs

TEST_F(ToolDialogTest, StarAndPolylineAlsoStoreTheRecordOfTheirBase) {
    // The values differ from both dialogs' defaults, so the polygon's record can only have come
    // from the star.
    CDlgStar star;
    star.m_nEdgeNumber = 9;
    star.m_fStartAngle = 45;
    star.m_fCenterX = 3;
    star.m_fCenterY = 4;
    star.m_fRadius = 50;
    star.m_fInnerRadius = 20;
    ASSERT_EQ(star.DoModal(), IDOK);
    // The star's first five fields under the polygon's own slot; the inner radius of 20 is not
    // part of that record.
    EXPECT_EQ(RecordBytes(IDD_DLGREGPOLYGON, 20), RecordBytesOf().I(9).F(45).F(3).F(4).F(50).bytes);
    CDlgRegpolygon polygon;
    EXPECT_EQ(polygon.m_nEdgeNumber, 9);
    EXPECT_FLOAT_EQ(polygon.m_fRadius, 50);

    // The flag is left at its default of 1, which is the last field expected in the polyline's
    // record below.
    CDlgPolylinePara polyline;
    polyline.m_fX = 7;
    polyline.m_fY = 8;
    ASSERT_EQ(polyline.DoModal(), IDOK);
    CDlgPointPos point;
    EXPECT_FLOAT_EQ(point.m_fX, 7);
    EXPECT_FLOAT_EQ(point.m_fY, 8);
    EXPECT_EQ(RecordBytes(IDD_DLGPOLYLINEPARA, 12), RecordBytesOf().F(7).F(8).I(1).bytes);

    // Cancelled, neither record changes.
    const std::vector<BYTE> before = FileBytes();
    // Starts from the star stored above; the corner count is changed in the member, so a store on
    // cancel would alter both slots.
    CDlgStar cancelled;
    cancelled.m_nEdgeNumber = 4;
    OnNextModal(IDD_DLGSTAR, [](CDialog& d) { Click(&d, IDCANCEL); });
    cancelled.DoModal();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ToolDialogTest, ArcKindIsNotRemembered) {
    CDlgArcRectPara dlg;
    // Passed in by the caller; the click in the script then picks another kind, so the result
    // shows which of the two wins.
    dlg.m_nArcKind = ARC_KIND_PIE;
    OnNextModal(IDD_DLGARCRECTPARA, [](CDialog& d) {
        Click(&d, IDC_ARC_KIND2);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The choice reaches the caller through the member, although the record does not hold it.
    EXPECT_EQ(dlg.m_nArcKind, ARC_KIND_CHORD);
    CDlgArcRectPara next;
    next.m_nArcKind = ARC_KIND_OPEN;
    EXPECT_EQ(next.m_nArcKind, ARC_KIND_OPEN);
    // 20 bytes are the side flag and four floats, so there is no room for a kind.
    EXPECT_EQ(RecordBytes(IDD_DLGARCRECTPARA, 20).size(), 20u);
}

// ---- sketches

const DcCall* FindCall(const std::vector<DcCall>& calls, const std::string& name, int nth = 0) {
    // nth counts from 0 and goes down only at a call with the right name, because && skips the
    // decrement for the others. The pointer returned points into calls, so the vector has to
    // outlive it. With fewer matches than asked for the result is null.
    for (const DcCall& call : calls)
        if (call.name == name && nth-- == 0)
            return &call;
    return nullptr;
}

// Looks for the start of a line at exactly this point. The number of arguments is tested first,
// since the two are read by index.
bool HasMoveTo(const std::vector<DcCall>& calls, POINT p) {
    for (const DcCall& call : calls)
        if (call.name == "MoveTo" && call.args.size() >= 2 && call.args[0] == p.x && call.args[1] == p.y)
            return true;
    return false;
}

// The sketch shows the kind of figure, not the chosen angle: the first corner stays at 30 degrees
// while the angle varies.
TEST_F(ToolDialogTest, PolygonSketchStartsAtThirtyDegreesWithAtLeastThreeCorners) {
    // The outline repeats its first point at the end, so points is the number of corners plus one:
    // 5 gives 6, 12 gives 13. Counts 0 and -2 are drawn with three corners, giving 4.
    const struct {
        int corners;
        float angle;
        size_t points;
    } cases[] = {{5, 77, 6}, {5, 0, 6}, {0, 10, 4}, {-2, 10, 4}, {12, 200, 13}};
    for (const auto& c : cases) {
        CDlgRegpolygon dlg;
        dlg.m_nEdgeNumber = c.corners;
        dlg.m_fStartAngle = c.angle;
        OnNextModal(IDD_DLGREGPOLYGON, [&](CDialog& d) {
            // The sketch fits above the OK button and left of the start angle edit, so the smaller
            // of the two distances decides its size. This repeats the dialog's own layout; if the
            // layout changes, this has to change with it.
            const int s = std::min(ClientRectOf(d, IDOK).top, ClientRectOf(d, IDC_STARTANGLE).left);
            const int side = 2 * s / 3;
            const CPoint centre(10 + side / 2, 10 + side / 2);
            // An integer division before the conversion, as for the centre: a side of 41 gives
            // 20.0 and not 20.5, which keeps the expected pixels exact.
            const double r = side / 2;
            const std::vector<DcCall> calls = PaintCalls(d);
            const DcCall* outline = FindCall(calls, "Polyline");
            ASSERT_NE(outline, nullptr);
            ASSERT_EQ(outline->points.size(), c.points);
            // 0.523598775 is 30 degrees in radians. The y below is subtracted because device
            // coordinates grow downwards, and the casts cut towards zero instead of rounding.
            EXPECT_EQ(outline->points[0].x, (LONG)(centre.x + r * cos(0.523598775)));
            EXPECT_EQ(outline->points[0].y, (LONG)(centre.y - r * sin(0.523598775)));
            EXPECT_EQ(outline->points.back().x, outline->points[0].x);
            // One of the two five-cornered cases is enough for a picture, as they draw the same
            // outline.
            if (c.corners == 5 && c.angle == 77)
                SavePicture(d, "regpolygon");
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
        // The count itself is kept as typed.
        EXPECT_EQ(dlg.m_nEdgeNumber, c.corners);
    }
}

TEST_F(ToolDialogTest, StarSketchAlternatesOuterAndInnerPoints) {
    CDlgStar dlg;
    // Five points give five outer and five inner corners and the closing point, so 11 in all.
    dlg.m_nEdgeNumber = 5;
    OnNextModal(IDD_DLGSTAR, [&](CDialog& d) {
        const int s = std::min(ClientRectOf(d, IDOK).top, ClientRectOf(d, IDC_STARTANGLE).left);
        const int side = 2 * s / 3;
        const CPoint centre(10 + side / 2, 10 + side / 2);
        const double r = side / 2;
        const std::vector<DcCall> calls = PaintCalls(d);
        const DcCall* outline = FindCall(calls, "Polyline");
        ASSERT_NE(outline, nullptr);
        ASSERT_EQ(outline->points.size(), 11u);
        for (size_t i = 0; i < outline->points.size(); ++i) {
            const double dist = hypot(outline->points[i].x - centre.x, outline->points[i].y - centre.y);
            // Even indices are outer points at r, odd ones inner points at r / 2; index 10 is even
            // and closes on the first. Cutting both coordinates to whole pixels can move a point
            // by up to about 1.41, hence 1.5.
            EXPECT_NEAR(dist, i % 2 ? r / 2 : r, 1.5) << i;
        }
        // The inner circle of DrawMore: the last grey circle, radius r / 2 around the centre.
        const DcCall* inner = nullptr;
        // Runs to the end without a break, so that a later grey circle replaces an earlier one.
        for (const DcCall& call : calls)
            if (call.name == "Ellipse" && call.pen.lopnColor == RGB(128, 128, 128))
                inner = &call;
        ASSERT_NE(inner, nullptr);
        // The radius is cut to an int before doubling: r = 25 gives 12 and a width of 24, not 25.
        EXPECT_EQ(inner->args[2] - inner->args[0], 2 * (int)(r * 0.5));
        SavePicture(d, "star");
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(ToolDialogTest, RectangleSketchPointNoteFollowsTheAnchor) {
    CDlgRoundRectPara dlg;
    dlg.m_nStyle = ROUNDRECT_STYLE_REVERSE;
    OnNextModal(IDD_DLGROUNDRECTPARA, [&](CDialog& d) {
        // Two opposite corners and the middle, in an order that moves the note on each click after
        // the first.
        for (int anchor : {0, 8, 4}) {
            // Empties the update region, so the region found after the click comes from the click.
            d.UpdateWindow();
            Click(&d, IDC_RECT_ANCHOR + anchor);
            CRect update;
            EXPECT_TRUE(d.GetUpdateRect(&update));
            // The member follows the click at once and does not wait for OK, since the painting
            // below needs the new anchor.
            EXPECT_EQ(dlg.m_nAnchor, anchor);
            // In client coordinates, as the painted calls are. The cross's horizontal arm begins 3
            // to the left of its centre: a button with right 50 and bottom 30 gives the centre
            // (52, 32) and a MoveTo at (49, 32).
            const CRect radio = ClientRectOf(d, IDC_RECT_ANCHOR + anchor);
            const std::vector<DcCall> calls = PaintCalls(d);
            // The point note's cross at (right + 2, bottom + 2) of the chosen button.
            EXPECT_TRUE(HasMoveTo(calls, {radio.right + 2 - 3, radio.bottom + 2})) << anchor;
        }
        SavePicture(d, "roundrect");
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(ToolDialogTest, ArcSketchLiesOnTheChosenSideOfTheChord) {
    CDlgArcRectPara dlg;
    dlg.m_bSide = 0;
    OnNextModal(IDD_DLGARCRECTPARA, [&](CDialog& d) {
        // The same layout rule as in the polygon's sketch, but other controls bound the free area
        // here.
        const int s = std::min(ClientRectOf(d, IDC_RECT_HEIGHT).top, ClientRectOf(d, IDC_LABEL_X).left);
        const int side = 2 * s / 3;
        const CPoint c(10 + side / 2, 10 + side / 2);
        const double r = side / 2;
        // 0.866 is the cosine of 30 degrees: the chord's ends A, on the right, and B, on the left,
        // lie on the circle at 30 and 150 degrees, half a radius above the centre.
        const LONG ax = (LONG)(c.x + r * 0.86602540378443865), bx = (LONG)(c.x - r * 0.86602540378443865);
        for (int flag : {0, 1}) {
            // The second round clicks the side check in the same open dialog. The pending painting
            // is done first, so the update region tested belongs to the click.
            if (flag) {
                d.UpdateWindow();
                Click(&d, IDC_ARC_SIDE);
                CRect update;
                EXPECT_TRUE(d.GetUpdateRect(&update));
            }
            const std::vector<DcCall> calls = PaintCalls(d);
            const DcCall* arc = FindCall(calls, "Arc");
            ASSERT_NE(arc, nullptr);
            // Four numbers for the circle's box, then the start point and the end point. Index 4
            // is the start's x and 6 the end's x.
            ASSERT_EQ(arc->args.size(), 8u);
            // Counter-clockwise from A to B (above the chord) or from B to A (below it).
            EXPECT_EQ(arc->args[4], flag ? bx : ax);
            EXPECT_EQ(arc->args[6], flag ? ax : bx);
            const DcCall* box = nullptr;
            // The pen style tells the dashed rectangle around the arc from others the dialog may
            // draw.
            for (const DcCall& call : calls)
                if (call.name == "Rectangle" && call.pen.lopnStyle == PS_DASH)
                    box = &call;
            ASSERT_NE(box, nullptr);
            // With the centre at y 70 and r 60 the chord is at 40: the box above it runs from 10
            // to 40, the one below it from 40 to 130.
            const LONG chord = (LONG)(c.y - r / 2);
            EXPECT_EQ(box->args[1], flag ? chord : (LONG)(c.y - r));
            EXPECT_EQ(box->args[3], flag ? (LONG)(c.y + r) : chord);
            SavePicture(d, flag ? "arcrect_below" : "arcrect_above");
        }
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(ToolDialogTest, EllipseSketchIsTwiceAsWideAsHigh) {
    CDlgEllipsePara dlg;
    OnNextModal(IDD_DLGELLIPSEPARA, [&](CDialog& d) {
        const std::vector<DcCall> calls = PaintCalls(d);
        // The first ellipse painted is taken as the sketch's outline.
        const DcCall* ellipse = FindCall(calls, "Ellipse");
        ASSERT_NE(ellipse, nullptr);
        const long w = ellipse->args[2] - ellipse->args[0], h = ellipse->args[3] - ellipse->args[1];
        // The two sizes come from whole pixels, so a difference of one is allowed.
        EXPECT_NEAR(w, 2 * h, 1);
        EXPECT_EQ(ellipse->args[0], 10);
        SavePicture(d, "ellipse");
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

// ---- send to symbol library

class SendToSymbolTest : public ToolDialogTest {
protected:
    // Lays out two listed folders: the first without a library and the second, which is also the
    // default, with two. The tests choose folders by index and rely on this order.
    void SetUp() override {
        ToolDialogTest::SetUp();
        // The base class has to be set up before this, since m_native and Folder() are used from
        // here on.
        for (const char* folder : {"/empty", "/symbols"})
            std::filesystem::create_directories(m_native + folder);
        CString ini = "baseset.ini";
        GetINIFileName(ini);
        WritePrivateProfileString("SYMBOL PATH", "Empty", Folder() + "\\empty", ini);
        WritePrivateProfileString("SYMBOL PATH", "Mine", Folder() + "\\symbols", ini);
        CString program;
        GetINIFileName(program);
        WritePrivateProfileString("DEF SYMBOL", "PATH", Folder() + "\\symbols", program);
        for (const char* title : {"Arrows", "Signs"}) {
            // Goes in as a bare file name and is kept after the call as the full path, so it must
            // be stored after the library is created.
            CString name = CString(title) + ".smb";
            ASSERT_TRUE(CreateNewSymbolmanage(Folder() + "\\symbols", name, title));
            m_libraries.push_back(name);
        }
    }
    std::vector<CString> m_libraries; // full paths
};

TEST_F(SendToSymbolTest, ListsFoldersAndLibrariesAndRemembersThePath) {
    CRingArray symbol; // the symbol that a replace of symbol 1 replaces
    symbol.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    ASSERT_TRUE(AddNewSymbolManage(m_libraries[1], symbol));
    CDlgSendToSymbol dlg;
    // The second library, so that a dialog which ignored the path and took the first of its folder
    // could be told apart.
    dlg.m_strPath = m_libraries[1];
    OnNextModal(IDD_DLGSENDTOSYMBOL, [&](CDialog& d) {
        CComboBox* folders = static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FOLDERS));
        CComboBox* files = static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FILES));
        // An ASSERT inside the script leaves the script only, not the test.
        ASSERT_EQ(folders->GetCount(), 2);
        CString entry;
        folders->GetLBText(1, entry);
        // The entry is the name from the settings followed by the path in brackets, with a space
        // at the end.
        EXPECT_EQ(entry, "Mine [" + Folder() + "\\symbols] ");
        EXPECT_EQ(folders->GetCurSel(), 1);
        // Both libraries, numbered in listing order, the remembered one chosen.
        ASSERT_EQ(files->GetCount(), 2);
        std::vector<std::string> texts;
        for (int i = 0; i < 2; ++i) {
            files->GetLBText(i, entry);
            texts.push_back((const char*)entry);
        }
        // The files may be found in either order, but the numbers have to follow the list from 1.
        EXPECT_TRUE((texts == std::vector<std::string>{"1.Arrows", "2.Signs"}) ||
                    (texts == std::vector<std::string>{"1.Signs", "2.Arrows"}));
        ASSERT_GE(files->GetCurSel(), 0);
        files->GetLBText(files->GetCurSel(), entry);
        // Mid(2) drops the number and the dot; that is enough while the numbers have one digit.
        EXPECT_EQ(entry.Mid(2), "Signs");

        // A folder without libraries: the list is empty, and OK, with no library to send to, is refused
        // and told; the remembered library is chosen again with its folder.
        Select(&d, IDC_SYMBOL_FOLDERS, 0);
        EXPECT_EQ(files->GetCount(), 0);
        // The second button of the mode pair, stored as mode 1. The position is typed as 0 on
        // purpose: the record at the end holds 1.
        Click(&d, IDC_SYMBOL_MODE + 1);
        Type(&d, IDC_SYMBOL_POSITION, "0");
        ClearMessageBoxes();
        Click(&d, IDOK);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_NE(MessageBoxes()[0].text.find("No symbol library is chosen"), std::string::npos);
        Select(&d, IDC_SYMBOL_FOLDERS, 1);
        files->GetLBText(files->GetCurSel(), entry);
        EXPECT_EQ(entry.Mid(2), "Signs");
        // The refused OK left the dialog usable; with a library chosen again the same button ends
        // it.
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Path, then position, then mode. The position is the typed 0 raised to 1, and 1 names the
    // symbol added at the start of the test.
    EXPECT_EQ(RecordBytes(IDD_DLGSENDTOSYMBOL, 136),
              RecordBytesOf().T((const char*)m_libraries[1]).I(1).I(1).bytes);
}

TEST_F(SendToSymbolTest, WithoutARememberedPathTheFirstLibraryIsTaken) {
    CDlgSendToSymbol dlg;
    std::string first;
    OnNextModal(IDD_DLGSENDTOSYMBOL, [&](CDialog& d) {
        CComboBox* files = static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FILES));
        // The folder opened is the default one, and without a path to look for its first library
        // is chosen.
        EXPECT_EQ(files->GetCurSel(), 0);
        // Reading the folders again must replace the list: a count of 4 would mean that it was
        // appended to.
        Click(&d, IDC_SYMBOL_REFRESH);
        EXPECT_EQ(files->GetCount(), 2);
        Select(&d, IDC_SYMBOL_FILES, 1);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The array of paths runs parallel to the combo box, so the entry with index 1 is the path at
    // index 1. This is checked first on the dialog and then through the record.
    EXPECT_EQ(dlg.m_strPath, dlg.m_arrFiles[1]);
    EXPECT_EQ(CDlgSendToSymbol().m_strPath, dlg.m_arrFiles[1]);

    // Without a default folder nothing is chosen, and OK is refused and told: the shape never goes into
    // the remembered library while none is shown. A library whose path is longer than its field is
    // stored cut to 127 bytes.
    CString program;
    GetINIFileName(program);
    // A null value removes the key from the settings file, so no default folder is left.
    WritePrivateProfileString("DEF SYMBOL", "PATH", nullptr, program);
    std::filesystem::create_directories(m_native + "/long");
    const CString longFolder = Folder() + "\\long";
    // The name alone is longer than the 127 bytes the field can hold, whatever folder the test
    // runs in.
    CString longLibrary = CString(std::string(140, 'l').c_str()) + ".smb";
    ASSERT_TRUE(CreateNewSymbolmanage(longFolder, longLibrary, "Long"));
    CString ini = "baseset.ini";
    GetINIFileName(ini);
    WritePrivateProfileString("SYMBOL PATH", "Long", longFolder, ini);
    CDlgSendToSymbol longPath;
    // A path that matches no library in the listed folders, and one that is itself too long for
    // the field.
    longPath.m_strPath = CString(std::string(200, 'p').c_str());
    OnNextModal(IDD_DLGSENDTOSYMBOL, [](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FOLDERS))->GetCurSel(), -1);
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FILES))->GetCount(), 0);
        ClearMessageBoxes();
        Click(&d, IDOK);
        EXPECT_EQ(MessageBoxes().size(), 1u);
        // Index 2, as the folder was appended to the two from SetUp. Its one library is chosen
        // along with it, so this OK goes through.
        Select(&d, IDC_SYMBOL_FOLDERS, 2);
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FILES))->GetCurSel(), 0);
        Click(&d, IDOK);
    });
    ASSERT_EQ(longPath.DoModal(), IDOK);
    // Creating the library turned the name into the full path, which is what the dialog stores.
    const std::string stored = (const char*)longLibrary;
    // Guards the test itself: with a shorter path the comparison below would pass without a cut.
    ASSERT_GT(stored.size(), 127u);
    // The caller of the first dialog had the full path; it is the record, read by a new dialog,
    // that holds the first 127 bytes.
    EXPECT_EQ(CDlgSendToSymbol().m_strPath, CString(stored.substr(0, 127).c_str()));
}

// Refresh reads the folders again: the folder the user chose stays chosen by its path wherever the list
// now puts it, and its library with it; a folder no longer listed leaves none chosen, never the default
// folder in its place, and OK is then refused and told.
TEST_F(SendToSymbolTest, RefreshKeepsTheChosenFolderByItsPathOrShowsItGone) {
    // The default is moved to the folder without libraries, so a refresh that fell back to the
    // default would be seen as a wrong selection.
    CString program, ini = "baseset.ini";
    GetINIFileName(program);
    GetINIFileName(ini);
    WritePrivateProfileString("DEF SYMBOL", "PATH", Folder() + "\\empty", program);
    std::filesystem::create_directories(m_native + "/added");
    CString added = "Added.smb";
    ASSERT_TRUE(CreateNewSymbolmanage(Folder() + "\\added", added, "Added"));
    struct Case {
        const char* name;
        // Pairs of the name shown in the list and the folder below the test's own; they are
        // written in this order, which is the order of the combo box.
        std::vector<std::pair<const char*, const char*>> folders; // the list after the refresh
        int folderShown;                                          // -1: none
    };
    // In the first case the chosen folder moves from index 1 to index 2; a dialog that kept the
    // index would show the empty folder instead. In the second case it is missing, and no other
    // may take its place.
    const Case cases[] = {
        {"a folder added before it", {{"Added", "added"}, {"Empty", "empty"}, {"Mine", "symbols"}}, 2},
        {"the folder gone", {{"Added", "added"}, {"Empty", "empty"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a key the call removes the whole section. The case before left its own list
        // there, so the starting list is written anew.
        WritePrivateProfileString("SYMBOL PATH", nullptr, nullptr, ini);
        WritePrivateProfileString("SYMBOL PATH", "Empty", Folder() + "\\empty", ini);
        WritePrivateProfileString("SYMBOL PATH", "Mine", Folder() + "\\symbols", ini);
        CDlgSendToSymbol dlg;
        // The constructor reads the record, which the first case's OK has filled with a path;
        // without clearing it the second case would start differently.
        dlg.m_strPath.Empty();
        std::string chosen;
        OnNextModal(IDD_DLGSENDTOSYMBOL, [&](CDialog& d) {
            CComboBox* folders = static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FOLDERS));
            CComboBox* files = static_cast<CComboBox*>(d.GetDlgItem(IDC_SYMBOL_FILES));
            ASSERT_EQ(folders->GetCurSel(), 0); // the default folder
            // Index 1 is the folder with the two libraries. The second of them is chosen, so that
            // falling back to the first would be noticed.
            Select(&d, IDC_SYMBOL_FOLDERS, 1);
            Select(&d, IDC_SYMBOL_FILES, 1);
            CString entry;
            files->GetLBText(1, entry);
            // The title without its number, because the number belongs to the place in the list
            // and the title to the library.
            chosen = (LPCTSTR)entry.Mid(2);

            // The settings change while the dialog is open, and it learns of that through the
            // refresh button.
            WritePrivateProfileString("SYMBOL PATH", nullptr, nullptr, ini);
            for (const auto& [name, folder] : c.folders)
                WritePrivateProfileString("SYMBOL PATH", name, Folder() + "\\" + folder, ini);
            Click(&d, IDC_SYMBOL_REFRESH);
            ASSERT_EQ(folders->GetCount(), (int)c.folders.size());
            EXPECT_EQ(folders->GetCurSel(), c.folderShown);
            ClearMessageBoxes();
            if (c.folderShown < 0) {
                EXPECT_EQ(files->GetCount(), 0);
                Click(&d, IDOK);
                ASSERT_EQ(MessageBoxes().size(), 1u);
                EXPECT_NE(MessageBoxes()[0].text.find("No symbol library is chosen"), std::string::npos);
                Click(&d, IDCANCEL);
                // Leaves the script only; the dialog has ended by the cancel, and the result is
                // checked after DoModal.
                return;
            }
            ASSERT_GE(files->GetCurSel(), 0);
            files->GetLBText(files->GetCurSel(), entry);
            EXPECT_EQ(std::string(entry.Mid(2)), chosen);
            Click(&d, IDOK);
            EXPECT_TRUE(MessageBoxes().empty());
        });
        // The case without a folder ended by a cancel, so there is no path to look at and the loop
        // goes on.
        const INT_PTR result = dlg.DoModal();
        if (c.folderShown < 0) {
            EXPECT_EQ(result, IDCANCEL);
            continue;
        }
        ASSERT_EQ(result, IDOK);
        // The library's title is part of its file name, so it can be looked for in the path; the
        // next line does the same for the folder.
        EXPECT_NE(std::string(dlg.m_strPath).find(chosen), std::string::npos);
        EXPECT_NE(std::string(dlg.m_strPath).find("symbols"), std::string::npos);
    }
}

// ---- measure box

void WritePalette(int count, int current, std::initializer_list<COLORREF> colors) {
    // The structure starts zeroed, so the colours not given are 0. The count is passed apart from
    // the colours, and the caller keeps the list within crColor, as std::copy does not check its
    // size.
    tagDesignPalette palette{};
    palette.nColorNum = count;
    palette.nCurrIndex = current;
    std::copy(colors.begin(), colors.end(), palette.crColor);
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &palette));
}

TEST_F(ToolDialogTest, MeasureBoxCheckRules) {
    // Checked all round, bottom as top, right as left -> enabled: the two checks, bottom, left, right.
    const struct {
        int allRound, bottomAsTop, rightAsLeft;
        bool checksEnabled, bottom, left, right;
    } cases[] = {
        {0, 0, 0, true, true, true, true},     {0, 1, 0, true, false, true, true},
        {0, 0, 1, true, true, true, false},    {0, 1, 1, true, false, true, false},
        {1, 0, 0, false, false, false, false},
    };
    // In each case the dialog is opened with the flags, its enabled controls are compared, and all
    // round is then toggled once.
    for (const auto& c : cases) {
        CDlgMeasureBox dlg;
        dlg.m_bAllRound = c.allRound;
        dlg.m_bBottomAsTop = c.bottomAsTop;
        dlg.m_bRightAsLeft = c.rightAsLeft;
        OnNextModal(IDD_DLGMEASUREBOX, [&](CDialog& d) {
            // Turns the BOOL of IsWindowEnabled into a bool for the comparison with the table.
            auto enabled = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
            EXPECT_EQ(enabled(IDC_MEASURE_BOTTOMASTOP), c.checksEnabled);
            EXPECT_EQ(enabled(IDC_MEASURE_RIGHTASLEFT), c.checksEnabled);
            EXPECT_EQ(enabled(IDC_MEASURE_BOTTOM), c.bottom);
            EXPECT_EQ(enabled(IDC_MEASURE_LEFT), c.left);
            EXPECT_EQ(enabled(IDC_MEASURE_RIGHT), c.right);
            // The top value stays enabled in all five cases: with all round it is the one value
            // left to enter.
            EXPECT_TRUE(enabled(IDC_MEASURE_TOP));
            if (c.allRound) {
                // Both checks are shown set although the members passed in were 0, since all round
                // includes them.
                EXPECT_EQ(d.IsDlgButtonChecked(IDC_MEASURE_BOTTOMASTOP), (UINT)BST_CHECKED);
                EXPECT_EQ(d.IsDlgButtonChecked(IDC_MEASURE_RIGHTASLEFT), (UINT)BST_CHECKED);
                // Cleared again, the two checks can be chosen and stay set.
                Click(&d, IDC_MEASURE_ALLROUND);
                EXPECT_TRUE(enabled(IDC_MEASURE_BOTTOMASTOP));
                EXPECT_TRUE(enabled(IDC_MEASURE_LEFT));
                // After clearing all round the two checks are still set, so bottom and right stay
                // disabled by their own rules while left comes back.
                EXPECT_FALSE(enabled(IDC_MEASURE_BOTTOM));
                EXPECT_FALSE(enabled(IDC_MEASURE_RIGHT));
            } else {
                // The other direction: setting all round disables the checks and the left value
                // and shows the right check as set, whatever it was before.
                Click(&d, IDC_MEASURE_ALLROUND);
                EXPECT_FALSE(enabled(IDC_MEASURE_BOTTOMASTOP));
                EXPECT_FALSE(enabled(IDC_MEASURE_LEFT));
                EXPECT_EQ(d.IsDlgButtonChecked(IDC_MEASURE_RIGHTASLEFT), (UINT)BST_CHECKED);
            }
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
    }
}

TEST_F(ToolDialogTest, MeasureBoxPreviewTakesTheChosenColour) {
    // Three colours with index 1 as the current one. Neither the first nor the last is current, so
    // a wrong fallback gives another colour.
    WritePalette(3, 1, {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200)});
    // The order of precedence: a colour picked in the list, else the index passed in, else the
    // palette's current one, for which the caller passes -1.
    const struct {
        int passedIn;
        int pick; // -1: none
        COLORREF box;
    } cases[] = {{-1, -1, RGB(0, 160, 0)}, {2, -1, RGB(0, 0, 200)}, {-1, 0, RGB(255, 0, 0)}};
    for (const auto& c : cases) {
        CDlgMeasureBox dlg;
        dlg.m_nColor = c.passedIn;
        OnNextModal(IDD_DLGMEASUREBOX, [&](CDialog& d) {
            if (c.pick >= 0) {
                // As in the other sketch tests, what is pending is painted first, so that the
                // update region comes from the selection.
                d.UpdateWindow();
                Select(&d, IDC_MEASURE_COLORS, c.pick);
                CRect update;
                EXPECT_TRUE(d.GetUpdateRect(&update));
            }
            const std::vector<DcCall> calls = PaintCalls(d);
            // The preview box is the first rectangle painted; its pen carries the colour.
            const DcCall* box = FindCall(calls, "Rectangle");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->pen.lopnColor, c.box);
            // Twice the left edge of the right value's edit, less a margin of 20 on both sides.
            // With that edge at 170, w is 300 and the box runs from 20 to 120.
            const int w = 2 * ClientRectOf(d, IDC_MEASURE_RIGHT).left - 40;
            EXPECT_EQ(box->args[0], 20);
            EXPECT_EQ(box->args[2], w / 3 + 20);
            EXPECT_EQ(box->args[1], ClientRectOf(d, IDC_MEASURE_TOP).bottom + 10);
            if (c.pick == 0)
                SavePicture(d, "measurebox");
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // The index used is handed back to the caller, so -1 comes back as the palette's current
        // index, 1.
        EXPECT_EQ(dlg.m_nColor, c.pick >= 0 ? c.pick : c.passedIn >= 0 ? c.passedIn : 1);
    }
    // An empty palette: the box in the first table colour, nothing chosen.
    WritePalette(0, 0, {});
    CDlgMeasureBox empty;
    OnNextModal(IDD_DLGMEASUREBOX, [&](CDialog& d) {
        // The vector of calls is a temporary and is gone after this statement, so the pointer is
        // compared with null here and not kept.
        EXPECT_NE(FindCall(PaintCalls(d), "Rectangle"), nullptr);
        Click(&d, IDCANCEL);
    });
    empty.DoModal();
}

} // namespace
