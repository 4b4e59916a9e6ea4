// The test page: turns one axis a number of motor revolutions ({3, 6, axis, pulses}).
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "winport.h"

class HOSTLINK_API CPageTest : public CPropertyPage {
    DECLARE_DYNAMIC(CPageTest)
public:
    CPageTest();
    ~CPageTest() override;

    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) { m_pUSBCnnt = pCnnt; }
    void SetMachineType(int) {}

    int m_nAxis = 0;  // index of combo box 1036
    int m_nTurns = 1; // revolutions, at least 1
    CUSBDevCnnt* m_pUSBCnnt = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The most revolutions of the chosen axis one command carries.
    int MaxTurns();
    afx_msg void OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnStart();
    DECLARE_MESSAGE_MAP()
};
