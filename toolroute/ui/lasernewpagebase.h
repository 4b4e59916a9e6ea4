// What the all-in-one laser cut and sweep pages share: the mode list (drop-down with editable text) that
// lists the modes of the page's own kinds from the laser mode file, and Save and Delete of a mode by its
// name.
//
// A path (or colour assignment) whose own mode the user's list does not hold byte for byte has that mode
// offered behind the user's list, never written to the file unless the user saves it. The new-path
// defaults the page opens with remember which of the user's modes was used last: the page takes the
// user's mode of that name as the list holds it now, never the defaults' copy of it. Writing a path
// saves the page's mode by name only when the user changed the mode's fields since the page showed it;
// a mode shown unchanged goes into the path as it is and the file is not written. Values shown under no
// name (a new installation's page lists no mode) become the path's own mode, offered as above: the file
// only ever receives a named mode of a kind the page makes (0 and 1 on the cut page, 2 and 3 on the sweep
// page), whatever the page was given.
//
// Whatever chooses the page's mode (a path, the defaults, a pick in the list, Save, Delete) chooses it
// through ChooseMode, which selects its entry and shows its values at once: the fields never hold another
// mode's values under the chosen mode's name.
//
// Save and Delete look only at modes of the page's own kinds, so that a cut page never replaces or
// deletes a sweep mode of the same name and the other way round. A mode saved under a new name goes
// before the mode of the selected entry, or at the end when there is no selection or the selected
// entry's mode lies beyond the reloaded list.
#pragma once

#include "decimalword.h"
#include "lasermodeinfo.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// A value for a 16-bit field of the mode record, held at 0 and 65535 instead of wrapping; a fraction is
// dropped. A decimal field (tenths of a mm/s) comes here through DecimalWord, which scales the typed
// digits rather than their binary approximation.
TOOLROUTE_API int16_t ModeWord(double value);
// The fixed 16-point power ramp both pages write into a mode.
TOOLROUTE_API void SetModeRamp(tagLASERMODEINFO& mode);

class TOOLROUTE_API CPageLaserNewBase : public CPageUnitSet {
    DECLARE_DYNAMIC(CPageLaserNewBase)
public:
    CPageLaserNewBase(UINT nIDTemplate, int kindFirst, int kindLast);

    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes; // the page's copy of the mode file
    int m_nCurMode = 0;                                    // index into m_arModes
    int m_nPathModes = 0; // entries at the end of m_arModes offered for a path's own mode, never saved
    CComboBox m_comboMode;

    // Fills the mode list with the modes of the page's kinds and shows the current one.
    void SetInitModeData();
    // Makes index the chosen mode and shows it: its entry selected (the first entry, whose mode is then
    // the chosen one, when the list has none for it; none when the list is empty) and, when it is one of
    // the page's kinds, its values shown.
    void ChooseMode(int index);
    // Shows the mode at index; nothing for an index outside the list.
    virtual void SetModeInfo(int index) = 0;
    // Writes the page's mode fields into mode; the bytes the page does not own are left as they are.
    virtual void GetModePara(tagLASERMODEINFO& mode) = 0;

protected:
    int UserModeCount() const { return (int)m_arModes.GetSize() - m_nPathModes; }
    bool IsOwnKind(const tagLASERMODEINFO& mode) const;
    // Lists the modes of the page's kinds; returns the index of the first, or -1.
    int FillModeList();
    // The controls of the page's mode fields (name, kind, powers, speed and the rest the mode holds).
    virtual std::vector<int> ModeFieldIds() const = 0;
    // Remembers the mode fields as shown, once the page has put them into its controls.
    void NoteShownMode();
    // The user changed a mode field since the page last showed a mode.
    bool ModeFieldsChanged();
    // The text of the mode list cut to the record's name field, zero-terminated only when shorter.
    void SetModeName(tagLASERMODEINFO& mode);
    // The current index names a mode of the page's kinds.
    bool IsCurrentOwnMode() const;
    // Selects the entry whose item data is index; false when there is none.
    bool SelectModeEntry(int index);
    // The list index of a path's own mode (group and record): its group's entry when that holds the record,
    // else the first mode of the page's kinds holding it, else the record offered behind the user's list
    // (replacing an earlier path's). A blank record (no mode of its own) or one of another page's kinds
    // keeps the group. For the defaults (m_bDefaults): the user's mode of the record's name, else the group.
    int OwnModeEntry(int group, const tagLASERMODEINFO& own);
    // The current entry holds the record byte for byte.
    bool CurrentHolds(const tagLASERMODEINFO& own) const;
    // Save by name; false (after its message) when the mode was not stored: a name too long or empty, a
    // kind the page does not make, a full list. A failed save keeps the mode in the page's list. The list
    // is read from the file again: an offered mode is no longer offered.
    bool SaveModeByName();
    // On writing a path: saves by name when the user changed the mode's fields, or when no mode of the
    // page's kinds is shown (the fields make a mode of the typed name); a mode shown unchanged is left as
    // it is, in the page's list and in the file. Fields under no name (nothing typed in the mode list)
    // become the path's own mode (KeepAsPathMode), never a mode of the file. False (the user told why)
    // when the chosen mode does not hold what the page shows: the path must not be written.
    bool SaveModeIfChanged();
    // The shown values as the path's own mode: offered behind the user's list (replacing an earlier offered
    // one) and chosen; the file is not written. False when a value was refused (told).
    bool KeepAsPathMode();
    // The text of the mode list; empty without a window.
    CString ShownModeName() const;
    // Deletes the user's mode of the selected entry's name; the selected offered mode is only no longer
    // offered, the file is not written.
    void DeleteModeByName();
    void EnableIds(std::initializer_list<int> ids, BOOL enable);
    // Puts the current mode's index and record into a path's fields when it is one of the page's modes.
    void CopyCurrentMode(int32_t& modeGroup, tagLASERMODEINFO& detail) const;

    afx_msg void OnSelchangeCmbmodeslct();
    DECLARE_MESSAGE_MAP()

    bool m_bDefaults = false; // a path is being shown as the page's new-path defaults

private:
    int m_nKindFirst;
    int m_nKindLast;
    CString m_strShown; // the mode fields as shown (ShownFields) when the page last showed a mode
};
