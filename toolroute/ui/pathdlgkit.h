// Small helpers that the path dialogs share: guarded file steps, whole-record reads, the sheet of More and
// the speed spins. Internal to the library.
#pragma once

#include "winport.h"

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
