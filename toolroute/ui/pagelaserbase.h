// The laser parameter pages: the first page of the path set sheet for the laser path kinds. The page sets
// the path's speed, layer, priority and laser mode, and keeps the user's list of laser modes (the mode file
// of the mode list page): Add, Delete and a Change (or Apply) that changed the chosen mode write the whole
// list; the mode table and layer table buttons open their sheets. The drill, image and sweep variants add
// one or two values of their kind.
//
// A path shown on the page (SetPathPara) keeps its own mode: the entry equal to it is chosen, and a mode
// that is none of the user's (one of a drawing opened since, or a mode changed on the mode page since) is
// offered behind the user's list. Such an offered entry is never written to the mode file. The new-path
// defaults (SetDefaultsPara) remember which of the user's modes was used last: they choose the user's mode
// of that name as the list holds it now.
//
// A page that lists none of the user's modes (no mode file yet, or only modes of the other page kind)
// chooses none; applying it (OK, Apply, Replace, Templates) makes the values it shows the path's own mode,
// offered as a path's own mode is and never written to the file, so that what was typed is what the path
// and its job carry.
//
// Whatever chooses the page's mode (a path, a template, the defaults, the mode table, a pick in the list,
// Add, Change, Delete) chooses it through ChooseMode, which selects its entry and shows its values at once:
// the fields never hold another mode's values, so that a Change (or Apply, or OK) with nothing typed finds
// nothing changed and writes nothing.
#pragma once

#include "laserpageids.h"
#include "lasermodeinfo.h"
#include "pagelasermodeset.h"
#include "pagepathbase.h"
#include "toolroute_api.h"
#include "winport.h"

class CLaserBasePath;
class CPathManager;

// The speed (mm/s) the laser pages show for a path kind without saved defaults.
inline constexpr float LASER_PAGE_SPEED_DEFAULT = 30.0f;

// The fixed power ramp of a built mode record: x = 20 i, y = 100 i / 16.
inline constexpr int LASERPAGE_RAMP_STEP = 20;

// Runs the mode table sheet on a copy of the list (curMode the entry it opens on, -1 none), then reloads the
// list from the mode file. Returns the index in the reloaded list of the entry chosen in the table after OK:
// the one the user picked there, or curMode's when the user picked none. -1 after Cancel, after OK with
// nothing chosen (curMode -1 and no pick), or when the file does not hold the chosen entry (its save
// failed): the caller keeps the mode it had.
// seen: the user's list as the caller last read the file, for the table's saves (SaveUserModeChange);
// none: modes, as the caller read them from the file.
TOOLROUTE_API int RunLaserModeTable(CWnd* parent, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes,
                                    int curMode,
                                    const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>* seen = nullptr);

class TOOLROUTE_API CPageLaserBase : public CPagePathBase {
    DECLARE_DYNCREATE(CPageLaserBase)
public:
    CPageLaserBase();
    explicit CPageLaserBase(UINT nIDTemplate);

    CPathManager* m_pPathManager = nullptr;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;
    int m_nPathModes = 0; // entries at the end of m_arModes offered for a path's own mode, never saved
    CString m_strPathName;
    float m_fSpeed = LASER_PAGE_SPEED_DEFAULT;
    int m_nLayer = 1;
    int m_nPriority = 0;
    float m_fExtraLength = 0;
    int m_nCurMode = -1; // list index of the chosen mode, -1 none
    int m_nFilter = 1;   // 1: kinds 0 and 1 are listed, 0: kinds 2 and 3

    // Shown mode values.
    int m_nKind = -1;
    int m_nPower = 0;
    int m_nMinPower = 0;
    int m_nStartPower = 0;
    int m_nStartTime = 0;
    int m_nPulseFreq = 0;
    int m_nOption = 0;
    int m_nOptionNumber = 0;
    int m_bModeCheck = 0;

    CComboBox m_comboMode;
    CComboBox m_comboOption;
    // The user's list as the page last read or wrote the file (SaveUserModeChange); known once the page
    // read it (LoadUserModes, or opening without a list), else read when the page opens.
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arSeen;
    bool m_bSeenKnown = false;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    // The new-path defaults: SetPathPara, but the mode is the user's mode of the name the defaults hold
    // (that of their group's place when it has the name), not their copy of it; their group's place when
    // the user's list has no mode of that name.
    void SetDefaultsPara(CBasePath* path);

    // True when the kind is one the page lists.
    bool PassesFilter(int kind) const { return m_nFilter == 1 ? kind < 2 : kind > 1; }
    // True for the kinds a mode made on the page may have: 0 and 1, or 2 and 3.
    bool ListsKind(int kind) const { return m_nFilter == 1 ? kind == 0 || kind == 1 : kind == 2 || kind == 3; }
    // Shows mode index; nothing for an index outside the list.
    void ShowMode(int index);
    // Makes index the chosen mode and shows it: its entry is selected in the mode combo (the first entry,
    // whose mode is then the chosen one, when the combo has none for it) and its values are shown. With
    // an empty combo none is chosen and the fields keep their values, under a kind the page lists.
    void ChooseMode(int index);
    // Reads the user's list again (another page may have written the file) and keeps the chosen mode: the
    // entry holding its record, else (a path's offered mode) offered again, else the user's mode of its
    // name, else its place. Shown.
    void ReloadUserModes();
    // Builds a mode record from the page values and the combo text; the sheet's lead pages that were opened
    // fill the lead part, the others leave it as in leads when given. Bytes no step sets are zero.
    void BuildMode(tagLASERMODEINFO& mode, const tagLASERMODEINFO* leads = nullptr);
    // Fills the mode combo with the listed modes and selects the chosen one (or the first).
    void FillModes();
    // The user's list from the mode file, nothing offered behind it.
    void LoadUserModes();
    // The number of the user's modes: the list less the offered entries.
    int UserModeCount() const { return (int)m_arModes.GetSize() - m_nPathModes; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool ChangeCurrent();
    // Saves the change made to the user's modes (the offered entries left out) to the mode file, by
    // SaveUserModeChange: a change another program made to the file meanwhile is kept, and comes to the
    // page's list (the offered entries stay behind it). at: the entry added or changed, as there.
    ModeFileSave SaveList(const tagMODEFILEEDIT& edit, int& at);
    // The list entry holding the path's mode: the entry of its group when equal byte for byte, else the
    // first equal entry, else its mode offered behind the user's list (in place of one offered before).
    // A path without a mode of its own (a negative group, or a blank record: a new path's) gets its group.
    // byName (the defaults): the user's mode of the record's name instead, never an offered one, except
    // where the page lists none of the user's modes: then the record is offered, so that the defaults keep
    // the mode typed for the last path.
    int OwnModeEntry(const CLaserBasePath& laser, bool byName = false);
    // Offers the record behind the user's list (in place of one offered before); returns its index.
    int OfferOwnMode(const tagLASERMODEINFO& own);
    // The user's list holds a mode the page lists.
    bool ListsAnyUserMode() const;
    // No mode chosen: the fields are enabled as for a mode of their kind and shown as they are.
    void ShowOwnFields();
    void SelectCurMode();
    void EnableIds(std::initializer_list<int> ids, BOOL enable);

    afx_msg void OnSelchangeMode();
    afx_msg void OnBttnAdd();
    afx_msg void OnBttnChange();
    afx_msg void OnBttnDel();
    afx_msg void OnBttnLayerTable();
    afx_msg void OnBttnModeTable();
    afx_msg void OnRadioKind();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposLayer(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposPriority(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposPower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposMinPower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposStartPower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposStartTime(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool m_bDefaults = false; // SetPathPara runs for SetDefaultsPara
};

class TOOLROUTE_API CPageLaserDrillBase : public CPageLaserBase {
    DECLARE_DYNCREATE(CPageLaserDrillBase)
public:
    CPageLaserDrillBase();
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    float m_fHoleDiameter = 2.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class TOOLROUTE_API CPageLaserImageBase : public CPageLaserBase {
    DECLARE_DYNCREATE(CPageLaserImageBase)
public:
    CPageLaserImageBase();
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    float m_fLineSpace = SWEEP_LINE_SPACE_LEAST;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class TOOLROUTE_API CPageLaserSweepBase : public CPageLaserBase {
    DECLARE_DYNCREATE(CPageLaserSweepBase)
public:
    CPageLaserSweepBase();
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    int m_bDepthOn = 0;
    float m_fDepth = 0;
    // The depth rules of a mode selection: the check on exactly for a kind-3 mode, a range of 1.0 for a
    // check with no range.
    void SelectMode(int index);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableDepth();
    afx_msg void OnSelchangeSweepMode();
    DECLARE_MESSAGE_MAP()
};
