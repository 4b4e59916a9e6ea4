// Small helpers that the path dialogs share: guarded file steps, whole-record reads, the sheet of More and
// the speed spins. Internal to the library.
#pragma once

#include "pathfloors.h"
#include "pathoptionpages.h"
#include "realequal.h"
#include "winport.h"

#include <cmath>
#include <initializer_list>

// Runs a file step; a file that ends early or fails leaves what was done so far. FALSE when it failed.
template <typename Step> BOOL Guarded(Step step) {
    try {
        step();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

// Reads a whole record; a record cut short leaves the dialog's as it was.
template <typename T> int ReadWhole(CFile& file, T& record) {
    T read{};
    if (file.Read(&read, sizeof read) != sizeof read)
        return 0;
    record = read;
    return 1;
}

// Applies a speed spin's delta to the dialog's speed member; rule (value minus delta) gives the value kept.
template <typename Rule>
void SpinSpeedMember(CDialog& dlg, float& speed, NMHDR* pNMHDR, LRESULT* pResult, Rule rule) {
    *pResult = 0;
    if (!dlg.UpdateData(TRUE))
        return;
    speed = rule(speed - (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    dlg.UpdateData(FALSE);
}

// The sheet of More, with the dialog as parent; IDOK when the user confirmed it.
inline INT_PTR RunSheet(CWnd* parent, std::initializer_list<CPropertyPage*> pages) {
    CPropertySheet sheet("", parent);
    for (CPropertyPage* page : pages)
        sheet.AddPage(page);
    return sheet.DoModal();
}

// The cut position, closing overlap and lead pages of a cut record (laser or router), which names its
// fields alike. The overlap page shows the overlap's size, checked when it is above 0, so that any stored
// overlap, however small, comes back with its sign.

// The slider position the sheet shows for the record's precision: the record's digits, or, where the
// precision is a path's stored one (precisionLoaded), the position that shows it (PrecisionToSlider).
template <typename Record> int ShownPrecision(const Record& r, bool precisionLoaded) {
    return precisionLoaded ? PrecisionToSlider(DecimalValue(r.fPrecision)) : r.nDigits;
}

template <typename Record>
void PutCutPages(const Record& r, CPageCutPos& pos, CPageCutInsertDist& insert, CPageEntryStyle& entry,
                 CPageExitStyle& exit, bool precisionLoaded = false) {
    pos.m_bOffset = r.bOffset;
    pos.m_fOffsetDist = r.fOffsetDist;
    pos.m_nCutSide = r.nCutSide;
    insert.m_nPrecision = ShownPrecision(r, precisionLoaded);
    insert.m_fInsertDist = std::fabs(r.fCloseOverlap);
    insert.m_bInsert = r.fCloseOverlap > 0 ? 1 : 0;
    insert.m_nCornerMode = r.nCornerMode;
    insert.m_fCornerValue = r.fCornerValue;
    entry.m_nStyle = r.nEntryStyle;
    entry.m_fAngle = r.fEntryAngle;
    entry.m_fLength = r.fEntryLength;
    exit.m_nStyle = r.nExitStyle;
    exit.m_fAngle = r.fExitAngle;
    exit.m_fLength = r.fExitLength;
}

// Takes the pages back after the sheet's OK; the precision follows the digits, the check gives the
// overlap's sign, and a zero overlap stays +0 so the stored bytes are those of 0. With precisionLoaded (as
// given to PutCutPages) the record's precision is a path's stored step, which the slider started from and
// may not show: it is taken back unchanged unless the user moved the slider.
template <typename Record>
void TakeCutPages(Record& r, const CPageCutPos& pos, const CPageCutInsertDist& insert,
                  const CPageEntryStyle& entry, const CPageExitStyle& exit, bool precisionLoaded = false) {
    const bool moved = insert.m_nPrecision != ShownPrecision(r, precisionLoaded);
    r.bOffset = pos.m_bOffset;
    r.fOffsetDist = pos.m_fOffsetDist;
    r.nCutSide = pos.m_nCutSide;
    r.nDigits = insert.m_nPrecision;
    r.nCornerMode = insert.m_nCornerMode;
    r.fCornerValue = insert.m_fCornerValue;
    r.nEntryStyle = entry.m_nStyle;
    r.fEntryAngle = entry.m_fAngle;
    r.fEntryLength = entry.m_fLength;
    r.nExitStyle = exit.m_nStyle;
    r.fExitAngle = exit.m_fAngle;
    r.fExitLength = exit.m_fLength;
    if (moved || !precisionLoaded)
        r.fPrecision = SliderToPrecision(r.nDigits);
    const float overlap = std::fabs(insert.m_fInsertDist);
    r.fCloseOverlap = IsExactZero(overlap) ? 0.0f : (insert.m_bInsert ? overlap : -overlap);
}

// The record's priority field follows the dialog's priority when written and gives it when read.
template <typename T> void WritePriorityRecord(CFile& file, T& record, int priority) {
    record.nPriority = priority;
    file.Write(&record, sizeof record);
}
template <typename T> int ReadPriorityRecord(CFile& file, T& record, int& priority) {
    if (!ReadWhole(file, record))
        return 0;
    priority = record.nPriority;
    return 1;
}

// The line and region drill pages and the drills' own record parts (laser or router). The spacings are
// shown and taken as the pages lay them (pathfloors.h): a stored spacing that lays nothing is shown at its
// least value, one typed is raised and told by the page's exchange.
template <typename Own> void PutLinePage(CPageLinrDrillStyle& page, const Own& own) {
    page.m_nLineFlag = own.bLineFlag;
    page.m_fSpacing = LaidSpacing(own.fSpacing, LINE_DRILL_SPACING_FLOOR);
}
template <typename Own> void TakeLinePage(const CPageLinrDrillStyle& page, Own& own) {
    own.bLineFlag = page.m_nLineFlag;
    own.fSpacing = LaidSpacing(page.m_fSpacing, LINE_DRILL_SPACING_FLOOR);
}
template <typename Own> void PutRegionPage(CPageRegionDrillStyle& page, const Own& own) {
    page.m_fColSpacing = LaidSpacing(own.fColSpacing, REGION_COLUMN_SPACING_FLOOR);
    page.m_fRowSpacing = LaidSpacing(own.fRowSpacing, REGION_ROW_SPACING_FLOOR);
    page.m_bRegion1 = own.bRegion1;
    page.m_bRegion2 = own.bRegion2;
}
template <typename Own> void TakeRegionPage(const CPageRegionDrillStyle& page, Own& own) {
    own.fColSpacing = LaidSpacing(page.m_fColSpacing, REGION_COLUMN_SPACING_FLOOR);
    own.fRowSpacing = LaidSpacing(page.m_fRowSpacing, REGION_ROW_SPACING_FLOOR);
    own.bRegion1 = page.m_bRegion1;
    own.bRegion2 = page.m_bRegion2;
}

// A derived drill's record: the point drill's part, then the kind's own fields; a record cut short changes
// nothing.
template <typename Point, typename Own>
int ReadPointAndOwn(CFile& file, Point& para, int& priority, Own& own) {
    const Point keptPara = para;
    const int keptPriority = priority;
    if (ReadPriorityRecord(file, para, priority) && ReadWhole(file, own))
        return 1;
    para = keptPara;
    priority = keptPriority;
    return 0;
}

// The line and region drills' own fields between a drill path (laser or router) and the record; a
// spacing that lays nothing reaches the path at its least value, as the pages write it.
template <typename Own, typename Path> void LineOwnFromPath(Own& own, const Path* path) {
    own.bLineFlag = path->m_nMode;
    own.fSpacing = path->m_fSpacing;
}
template <typename Own, typename Path> void LineOwnToPath(const Own& own, Path* path) {
    path->m_nMode = own.bLineFlag;
    path->m_fSpacing = LaidSpacing(own.fSpacing, LINE_DRILL_SPACING_FLOOR);
}
template <typename Own, typename Path> void RegionOwnFromPath(Own& own, const Path* path) {
    own.fColSpacing = path->m_fSpacingX;
    own.fRowSpacing = path->m_fSpacingY;
    own.bRegion1 = path->m_bInset;
    own.bRegion2 = path->m_nGridMode;
}
template <typename Own, typename Path> void RegionOwnToPath(const Own& own, Path* path) {
    path->m_fSpacingX = LaidSpacing(own.fColSpacing, REGION_COLUMN_SPACING_FLOOR);
    path->m_fSpacingY = LaidSpacing(own.fRowSpacing, REGION_ROW_SPACING_FLOOR);
    path->m_bInset = own.bRegion1;
    path->m_nGridMode = own.bRegion2;
}
