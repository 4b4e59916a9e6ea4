// The active controller of the running design program, as the tool-path library sees it.
//
// The design libraries never own a controller connection: the host's main window hands out the one
// connection of its device tool bar when it is sent WM_GET_USB_DEV_CNNT (wParam 0, lParam the address of
// a CUSBDevCnnt* set to null). A pointer that stays null means there is no controller; every function
// below then fails silently.
//
// Network controllers keep their parameters as the 272-byte settings record (device record, cutting and
// sweep speed records, sweep acceleration record); the connection reports it behind a 12-byte head of its
// own. USB controllers keep a block of 120 little-endian 16-bit words, which FillDevPara and GetDevPara
// turn into and out of one device record and two speed records:
//
//   words 0-5    device name, first 12 bytes         words 36-62  first speed record
//   words 6-11   word-6 value, X/Y/Z ranges, limits  words 63-65  base count, port level words
//   words 12-17  X axis group, output mode, pulses   words 66-92  second speed record (as 36-62)
//   words 18-23  Y axis group, pulse width, delay    words 93-94  second arc speed, limit choice
//   words 24-29  Z axis group, input levels, use     words 95-119 acceleration lengths, arc radius
//   words 30-35  fourth axis group, two lengths                   limits and arc speeds, work accs
//
// An axis group is steps, remainder, travel, subdivision. The travel word holds travel x 100 rounded,
// the remainder word the rest of travel x 100 in thousandths, so travel = travel word / 100 and the
// controller's exact lead is travel word / 100 + remainder word / 100000. The remainder is never
// negative: when rounding the travel up would leave a negative rest, the travel word is one lower.
#pragma once

#include "devicepara.h"
#include "netdevicepara.h"
#include "toolroute_api.h"
#include "winport.h"

class CUSBDevCnnt;

// Asks the main window for the connection of its device tool bar.
inline constexpr UINT WM_GET_USB_DEV_CNNT = 0x793A;

// Words of the USB parameter block.
inline constexpr int DEV_PARA_WORDS = 120;
// Bytes of the network settings record as written to the controller, and where the four records lie in
// the block the connection reports (behind its 12-byte head).
inline constexpr int NET_PARA_RECORD_BYTES = 272;
inline constexpr int NET_PARA_REPORT_HEAD = 12;
// Size of the buffer the reported block is read into.
inline constexpr int DEV_PARA_REPORT_BUFFER = 1024;

// Message strings: no controller, controller not open.
inline constexpr UINT IDS_NO_DEVICE_CNNT = 51030;
inline constexpr UINT IDS_DEVICE_NOT_OPEN = 51044;

// The connection the main window hands out, or null.
TOOLROUTE_API CUSBDevCnnt* GetActiveDevCnnt();

// The port kind of the open active controller (1 USB, 2 device file on a drive, 3 network, 4 device
// file of a network controller); 0 without one. Callers treat 3 and 4 as network controllers.
TOOLROUTE_API int GetActiveDeviceType();
// The controller's 8-byte device id as 16 lower-case hex digits; empty when there is none.
TOOLROUTE_API CString GetActiveDeviceName();

// Read the open controller's parameters (the records are zeroed first and stay so on failure); 1 or 0.
TOOLROUTE_API int GetActiveNetDeviceParas(tagNETDEVICEPARA& device, tagNETSPEEDPARA& cut,
                                          tagNETSPEEDPARA& sweep, tagNETSWEEPACCPARA& sweepAcc);
TOOLROUTE_API int GetActiveDeviceParas(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);

// What the user is told when a write below did not happen: the controller keeps the settings it had.
inline constexpr const char* DEVICE_SETTINGS_NOT_WRITTEN =
    "The settings were not written to the controller: it keeps the settings it had.";

// Write the parameters into the controller; 1 on success. Both ask for the settings password first
// unless "baseset.ini" has DEBUG=1 in section USERPARA (Cancel writes nothing). A controller that is not
// open is opened for the write and closed again.
[[nodiscard]] TOOLROUTE_API int WriteActiveNetDeviceParas(tagNETDEVICEPARA& device, tagNETSPEEDPARA& cut,
                                            tagNETSPEEDPARA& sweep, tagNETSWEEPACCPARA& sweepAcc);
[[nodiscard]] TOOLROUTE_API int WriteActiveDeviceParas(tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);

// The codec of the 120-word USB block; both return DEV_PARA_WORDS. GetDevPara overwrites the fields the
// block carries, sets byte 114 of the device record to 13 and derives each speed record's arc speed.
TOOLROUTE_API long FillDevPara(WORD* block, tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);
TOOLROUTE_API long GetDevPara(WORD* block, tagDEVICEPARA& device, tagSPEEDPARA& first, tagSPEEDPARA& second);
