// The device parameter page: a short list of live controller parameters, stepped or typed and written
// to the controller at once, with the selected one painted large.
//
// Values arrive asynchronously. A query round runs on a worker thread: it clears the connection's
// arrival bits, then sends one query {2, id} for every parameter whose bit is still clear, waits while
// queries are unanswered and goes round again, until every parameter has answered, the connection turns
// busy or stops, a query cannot be sent, or the page ends the round. The round's running flag is set
// before the thread starts, so requests that come while one runs start nothing. The thread reads the
// tables' ids only; their value and valid fields are written by the user interface thread alone.
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "winport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// One parameter of the list (in memory only).
struct tagDEVPARASET {
    int32_t nID;      // device parameter id; PARA_ID_FREQUENCY is shown as a frequency
    int32_t nKind;    // PARA_KIND_*
    float fFactor;    // shown value = raw value x factor (kind 2)
    int32_t nValue;   // last known raw value
    int32_t nName;    // string id of the name
    int32_t nChoices; // kind 3: string id of value 0; value n is this + n
    int32_t bValid;   // 1 when the connection holds a value for the id
};
static_assert(sizeof(tagDEVPARASET) == 28);
static_assert(offsetof(tagDEVPARASET, nValue) == 12 && offsetof(tagDEVPARASET, bValid) == 24);

enum : int32_t { PARA_KIND_INT = 1, PARA_KIND_SCALED = 2, PARA_KIND_CHOICE = 3 };
inline constexpr int32_t PARA_ID_FREQUENCY = 15;
// The pulse frequency shown is this divided by the raw value.
inline constexpr double PARA_FREQUENCY_BASE = 2000000.0;

// The tables: machine type 0 and every other type. Shared by all pages.
inline constexpr int DEVPARA_ENGRAVER_COUNT = 6;
inline constexpr int DEVPARA_OTHER_COUNT = 7;
HOSTLINK_API extern tagDEVPARASET g_DevParaEngraver[DEVPARA_ENGRAVER_COUNT];
HOSTLINK_API extern tagDEVPARASET g_DevParaOther[DEVPARA_OTHER_COUNT];
// Puts both tables back to their start values (tests, and a new session of the host).
HOSTLINK_API void ResetDevParaTables();

// What a query round works on.
struct PARAQUERYBLOCK {
    CUSBDevCnnt* pCnnt = nullptr;
    std::atomic<int> bRunning{0};
    int nCount = 0;
    const tagDEVPARASET* pTable = nullptr;
    std::atomic<int> bCancel{0}; // the page ends the round
};

class HOSTLINK_API CPageparaSet : public CPropertyPage {
    DECLARE_DYNAMIC(CPageparaSet)
public:
    CPageparaSet();
    ~CPageparaSet() override;

    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) { m_pUSBCnnt = pCnnt; }
    void SetMachineType(int type);
    void ResetParaList(tagDEVPARASET* pTable, int nCount);
    CString GetParaStr(const tagDEVPARASET* pTable, int row);
    void ResetPara(int row);
    void CheckDevParas();
    CRect GetDrawRect();
    // Waits until a running round has ended (after asking it to end when cancel is set).
    void WaitQueryEnd(BOOL cancel);
    BOOL IsQueryRunning() const { return m_query.bRunning.load() != 0; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    CUSBDevCnnt* m_pUSBCnnt = nullptr;
    CListBox m_listPara;
    CBitmapButton m_btnMinus, m_btnPlus;
    float m_fEditValue = 0;
    CString m_strShownValue; // the edit's text as ShowSelected put it: Enter on it changes nothing
    int m_nSelRow = 0;
    int m_bPlusHeld = 0, m_bMinusHeld = 0;
    int m_bEndTold = 0; // a step past the range's end was refused and told during this press
    int m_nMachineType = 0;
    int m_nParaCount = 0;
    tagDEVPARASET* m_pParaTable = nullptr;
    PARAQUERYBLOCK m_query;
    int m_nLastWorkState = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelChangeList();
    afx_msg void OnPlus();
    afx_msg void OnMinus();
    afx_msg void OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    enum class Step { Up, Down, Spin };
    void ChangeValue(Step step, int delta = 0);
    bool RowInList() const;
    bool PageIdle() const { return m_nLastWorkState <= 0; }
    void FillList();
    void ShowSelected();
    CWinThread* m_pQueryThread = nullptr;
};
