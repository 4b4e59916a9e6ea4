#include "pagetest.h"

#include "devcommand.h"
#include "hostlinkres.h"
#include "stepword.h"

#include <algorithm>
#include <climits>
#include <cstdint>

IMPLEMENT_DYNAMIC(CPageTest, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageTest, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_TEST_SPIN, &CPageTest::OnDeltaposSpin)
ON_BN_CLICKED(IDC_TEST_START, &CPageTest::OnStart)
END_MESSAGE_MAP()

CPageTest::CPageTest() : CPropertyPage(IDD_PAGE_TEST) {}

CPageTest::~CPageTest() = default;

void CPageTest::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // The axis list belongs to the dialog's layout; it is filled the first time the page shows it.
    CComboBox* axes = static_cast<CComboBox*>(GetDlgItem(IDC_TEST_AXIS));
    if (!pDX->m_bSaveAndValidate && axes && axes->GetCount() == 0)
        for (const char* name : {"X", "Y", "Z"})
            axes->AddString(name);
    DDX_CBIndex(pDX, IDC_TEST_AXIS, m_nAxis);
    DDX_Text(pDX, IDC_TEST_TURNS, m_nTurns);
    // At least one revolution, and no more than a command's pulses can carry.
    if (pDX->m_bSaveAndValidate && (m_nTurns < 1 || m_nTurns > MaxTurns())) {
        CString format, message;
        format.LoadString(IDS_TEST_TURNS_RANGE);
        message.Format(format, MaxTurns());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

int CPageTest::MaxTurns() {
    const int perTurn = m_pUSBCnnt && m_nAxis >= 0 ? m_pUSBCnnt->GetPulsePerCircle(m_nAxis) : 0;
    return perTurn > 0 ? INT32_MAX / perTurn : INT32_MAX;
}

void CPageTest::OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // Within the revolutions a command's pulses can carry, as a typed count is.
    m_nTurns = SpinWithin(m_nTurns, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 1, std::max(MaxTurns(), 1));
    UpdateData(FALSE);
}

void CPageTest::OnStart() {
    if (!UpdateData(TRUE) || m_pUSBCnnt == nullptr || m_nAxis < 0)
        return;
    const int64_t pulses = (int64_t)m_pUSBCnnt->GetPulsePerCircle(m_nAxis) * m_nTurns;
    if (pulses <= 0 || pulses > INT32_MAX) {
        MessageBeep(MB_ICONEXCLAMATION); // no scale for the axis, or more pulses than a command carries
        return;
    }
    tagCMDPARA cmd = MakeCmd(CMD_MOVE, SUB_MOVE_TEST, (uint8_t)m_nAxis, 0, (int32_t)pulses);
    m_pUSBCnnt->SendDeviceCommand(this, cmd);
}
