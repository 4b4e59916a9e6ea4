// The active controller: fetched from the main window for each call, never kept. Reading needs an open
// controller; writing opens a closed one for the write and closes it again. Writing parameters is a
// settings right: both writers ask for the settings password unless the installation runs in debug mode.
#include "activedevice.h"

#include "dlginputpassword.h"
#include "jobupload.h"
#include "shareduibase.h"

#include <cstring>

namespace {

constexpr int kNetDeviceAt = NET_PARA_REPORT_HEAD;
constexpr int kNetCutAt = kNetDeviceAt + (int)sizeof(tagNETDEVICEPARA);
constexpr int kNetSweepAt = kNetCutAt + (int)sizeof(tagNETSPEEDPARA);
constexpr int kNetSweepAccAt = kNetSweepAt + (int)sizeof(tagNETSPEEDPARA);
static_assert(kNetCutAt == 160 && kNetSweepAt == 192 && kNetSweepAccAt == 224);
static_assert(kNetSweepAccAt + (int)sizeof(tagNETSWEEPACCPARA) ==
              NET_PARA_REPORT_HEAD + NET_PARA_RECORD_BYTES);
static_assert(DEV_NET_PARA_BYTES == NET_PARA_REPORT_HEAD + NET_PARA_RECORD_BYTES);
static_assert(DEV_USB_PARA_BYTES == DEV_PARA_WORDS * 2);

// The connection with a device, or null (with the message of a missing device when there is a
// connection object without one).
CUSBDevCnnt* ConnectionWithDevice() {
    CUSBDevCnnt* cnnt = GetActiveDevCnnt();
    if (cnnt == nullptr)
        return nullptr;
    if (!cnnt->HasDevCnnt()) {
        AfxMessageBox(IDS_NO_DEVICE_CNNT, MB_OK);
        return nullptr;
    }
    return cnnt;
}

// The connection of an open device, for reading.
CUSBDevCnnt* OpenConnection() {
    CUSBDevCnnt* cnnt = ConnectionWithDevice();
    if (cnnt != nullptr && !cnnt->IsDeviceOpen()) {
        AfxMessageBox(IDS_DEVICE_NOT_OPEN, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    return cnnt;
}

// Runs write on the device, opening it for the write when it is closed.
template <typename F> int WriteToDevice(F write) {
    CUSBDevCnnt* cnnt = ConnectionWithDevice();
    if (cnnt == nullptr)
        return 0;
    if (cnnt->IsDeviceOpen())
        return write(*cnnt) ? 1 : 0;
    if (!cnnt->OpenUSBDevice(static_cast<HWND>(nullptr), 0)) {
        cnnt->CloseUSBDevice();
        return 0;
    }
    const int result = write(*cnnt) ? 1 : 0;
    cnnt->CloseUSBDevice();
    return result;
}

// The settings right: debug mode, or the settings password typed in its dialog.
bool MaySetParameters() {
    CString ini("baseset.ini");
    GetINIFileName(ini);
    if (GetINIValue(ini, "USERPARA", "DEBUG") == 1)
        return true;
    CDlgInputPassword dlg;
    return dlg.DoModal() == IDOK;
}

} // namespace

CUSBDevCnnt* GetActiveDevCnnt() {
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || main->GetSafeHwnd() == nullptr)
        return nullptr;
    CUSBDevCnnt* cnnt = nullptr;
    main->SendMessage(WM_GET_USB_DEV_CNNT, 0, reinterpret_cast<LPARAM>(&cnnt));
    return cnnt;
}

int GetActiveDeviceType() {
    CUSBDevCnnt* cnnt = OpenConnection();
    return cnnt ? cnnt->m_nPort : 0;
}

CString GetActiveDeviceName() {
    CString name;
    CUSBDevCnnt* cnnt = ConnectionWithDevice();
    BYTE id[8] = {};
    if (cnnt == nullptr || !cnnt->GetDeviceID(id))
        return name;
    for (BYTE b : id) {
        CString part;
        part.Format("%02x", b);
        name += part;
    }
    return name;
}

int GetActiveNetDeviceParas(tagNETDEVICEPARA& device, tagNETSPEEDPARA& cut, tagNETSPEEDPARA& sweep,
                            tagNETSWEEPACCPARA& sweepAcc) {
    std::memset(&device, 0, sizeof device);
    std::memset(&cut, 0, sizeof cut);
    std::memset(&sweep, 0, sizeof sweep);
    std::memset(&sweepAcc, 0, sizeof sweepAcc);
    CUSBDevCnnt* cnnt = OpenConnection();
    BYTE block[DEV_PARA_REPORT_BUFFER] = {};
    if (cnnt == nullptr || !cnnt->ReportDevParas(block))
        return 0;
    std::memcpy(&device, block + kNetDeviceAt, sizeof device);
    std::memcpy(&cut, block + kNetCutAt, sizeof cut);
    std::memcpy(&sweep, block + kNetSweepAt, sizeof sweep);
    std::memcpy(&sweepAcc, block + kNetSweepAccAt, sizeof sweepAcc);
    return 1;
}

int WriteActiveNetDeviceParas(tagNETDEVICEPARA& device, tagNETSPEEDPARA& cut, tagNETSPEEDPARA& sweep,
                              tagNETSWEEPACCPARA& sweepAcc) {
    if (!MaySetParameters())
        return 0;
    return WriteToDevice([&](CUSBDevCnnt& cnnt) {
        // The connection takes the record behind its own head; the head it reported is kept.
        BYTE block[DEV_PARA_REPORT_BUFFER] = {};
        cnnt.ReportDevParas(block);
        std::memcpy(block + kNetDeviceAt, &device, sizeof device);
        std::memcpy(block + kNetCutAt, &cut, sizeof cut);
        std::memcpy(block + kNetSweepAt, &sweep, sizeof sweep);
        std::memcpy(block + kNetSweepAccAt, &sweepAcc, sizeof sweepAcc);
        return cnnt.ResetDevParas(block) != 0;
    });
}

int GetActiveDeviceParas(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second) {
    std::memset(&device, 0, sizeof device);
    std::memset(&first, 0, sizeof first);
    std::memset(&second, 0, sizeof second);
    CUSBDevCnnt* cnnt = OpenConnection();
    WORD block[DEV_PARA_REPORT_BUFFER / 2] = {};
    if (cnnt == nullptr || !cnnt->ReportDevParas(block))
        return 0;
    GetDevPara(block, device, first, second);
    return 1;
}

int WriteActiveDeviceParas(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second) {
    if (!MaySetParameters())
        return 0;
    return WriteToDevice([&](CUSBDevCnnt& cnnt) {
        WORD block[DEV_PARA_REPORT_BUFFER / 2] = {};
        FillDevPara(block, device, first, second);
        return cnnt.ResetDevParas(block) != 0;
    });
}
