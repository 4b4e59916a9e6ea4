// The laser mode list page: the user's list of at most LASERMODE_LIST_MAX named laser modes, kept in the
// laser mode file ("lasermodeset.cfg" in the dialog-parameter folder). Every Add and Delete, and a Change
// (or Apply) that changed the chosen mode, writes the whole list to the file; opening the page writes
// nothing. Apply also tells the active view to reload the file (WM_LASERMODECHANGE).
#pragma once

#include "lasermodeinfo.h"
#include "modepageids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <functional>

inline constexpr int LASERMODE_LIST_MAX = 16;
inline constexpr const char* LASERMODE_FILE_NAME = "lasermodeset.cfg";

// The name of a mode record: its first LASERMODE_NAME_LEN bytes, ended at the first zero byte.
TOOLROUTE_API CString LaserModeName(const tagLASERMODEINFO& mode);
// Whether two mode records agree in what the mode pages show of them: the name, the option, the kind, the
// check, the start time, the pulse frequency, the minimum power and the powers the kind shows (kinds 0 and
// 1: byte 14, kind 0 also the start power; kinds 2 and 3: the start power field). The power table and the
// other bytes no page shows are not looked at. A page whose fields still show the mode it showed has
// nothing to write: the mode stays as it is, byte for byte.
TOOLROUTE_API bool SameShownMode(const tagLASERMODEINFO& a, const tagLASERMODEINFO& b);
// The list entry among the first count ones that holds mode byte for byte and passes fits: prefer when it
// does, else the first; -1 when none.
TOOLROUTE_API int ModeEntryOfRecord(const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes, int count,
                                    const tagLASERMODEINFO& mode, int prefer,
                                    const std::function<bool(const tagLASERMODEINFO&)>& fits);
// The list entry among the first count ones named as mode that passes fits: prefer when it does, else the
// first; -1 when none.
TOOLROUTE_API int ModeEntryOfName(const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes, int count,
                                  const tagLASERMODEINFO& mode, int prefer,
                                  const std::function<bool(const tagLASERMODEINFO&)>& fits);
// The full path of the laser mode file.
TOOLROUTE_API CString LaserModeFileName();
// A mode goes into the user's mode file only with a name and a kind from kindFirst to kindLast (the kinds
// of the page that keeps it): else the user is told what to set and the answer is false.
TOOLROUTE_API bool ModeMayBeKept(const tagLASERMODEINFO& mode, int kindFirst, int kindLast);
// The body of a spin handler: exchange in, the value less the spin's delta held to least..most, exchange
// out; *pResult 0. False, the value unchanged, when the exchange in failed.
TOOLROUTE_API bool StepBySpin(CWnd& dlg, NMHDR* pNMHDR, LRESULT* pResult, int& value, int least, int most);

using LaserModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

// One change a page makes to the user's mode file.
struct tagMODEFILEEDIT {
    enum Kind { ADD, CHANGE, DELETE } kind = ADD;
    tagLASERMODEINFO read{}; // CHANGE, DELETE: the entry as the page read it from the file
    tagLASERMODEINFO mode{}; // ADD, CHANGE: the record written
    CString before;          // ADD: the name of the entry the new mode goes before; empty: at the end
};

// How SaveUserModeChange ended.
enum class ModeFileSave {
    Written,  // the file was as the page last saw it: the page's list was written whole
    Merged,   // another program had changed the file: the change was made to the file's list, by entry
    Refused,  // the change could not be made to the file's list (told); nothing written
    NotSaved, // the file could not be read, locked or saved (told); nothing written
};

// Saves one change a page made to its list of the user's modes, for a file that another program (a second
// copy of the designer) may change while the page is open. Under the lock of the file's folder
// (ChangeModeFile) the file's list is read: when it is still `seen` (the list the page last read or wrote),
// `modes` (the page's list, the change made) is written whole, as before. Otherwise the file is changed by
// what the user did, on the file's list: ADD puts the mode before the entry named `before` (at the end
// when the file holds none), refused when the file holds a mode of its name or the list is full; CHANGE
// replaces the entry holding `read` byte for byte; DELETE removes it, and finds nothing to do where it is
// gone already. An entry no longer there as read (deleted, renamed or changed by the other program) is
// neither written over nor brought back: the user is told and nothing is written. After Merged and Refused,
// `modes` is the file's list and `at` the index there of the entry added or changed (DELETE: of the entry
// after the deleted one), or of the entry the page had chosen (Refused), -1 for none; after Written `at` is
// left as given. `seen` becomes the file's list as it stands after (NotSaved: unchanged).
TOOLROUTE_API ModeFileSave SaveUserModeChange(const tagMODEFILEEDIT& edit, LaserModeList& seen,
                                              LaserModeList& modes, int& at);
// The file's list, for a page's `seen`.
TOOLROUTE_API void ReadUserModes(LaserModeList& modes);

class TOOLROUTE_API CPageLaserModeSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageLaserModeSet)
public:
    CPageLaserModeSet();

    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;
    int m_nCurMode = 0; // the mode Change writes to; set before and read after the sheet
    // The entry of m_nCurMode was chosen: given by the caller, or picked, added, changed or left shown by a
    // delete on the page. A caller that gave none (-1) finds it false after a sheet where the user chose
    // nothing, although the page shows (and Change writes) its first entry.
    bool m_bModeChosen = false;

    // Field values (the option entry is 0 to 2; entry 1 stores the option number).
    int m_nStartTime = 0;
    int m_nKind = 0;
    int m_nPulseFreq = 0;
    int m_nPower = 0;
    int m_nStartPower = 0;
    int m_nMinPower = 0;
    int m_nOption = 0;
    int m_nOptionNumber = 0;
    int m_bFlag = 0;

    CComboBox m_comboName;
    CComboBox m_comboOption;
    // The user's list as the page last read or wrote the file (SaveUserModeChange). A caller that gives
    // the page its list gives the list as it read it from the file here too; left empty with m_bSeenGiven
    // false, the file is read for it when the page opens.
    LaserModeList m_arSeen;
    bool m_bSeenGiven = false;

private:
    tagLASERMODEINFO m_Shown{}; // the fields as last shown (NoteShownFields)

public:

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    // Shows mode index in the fields; nothing for an index outside the list.
    void ResetModePara(int index);
    // Writes the fields into mode; bytes the page does not own keep their values.
    void GetModePara(tagLASERMODEINFO& mode);
    // Enables the fields the current kind uses.
    void EnableShowParas();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Change: false when the exchange from the controls failed.
    bool ChangeCurrent();
    void FillNames();
    // Saves the change made to m_arModes (SaveUserModeChange); at as there. True when the file holds it.
    bool SaveList(const tagMODEFILEEDIT& edit, int& at);
    // Remembers the fields as the page shows them, to tell what the user typed into an empty list's.
    void NoteShownFields();
    void EnableIds(std::initializer_list<int> ids, BOOL enable);

    afx_msg void OnSelchangeCmbmodename();
    afx_msg void OnBttnadd();
    afx_msg void OnBttnchange();
    afx_msg void OnBttndel();
    afx_msg void OnRadioModeChange();
    afx_msg void OnDeltaposSpinstarttime(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinaveragepower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinstartpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
