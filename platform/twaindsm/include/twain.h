// The scanner source manager's interface: the records and codes of the TWAIN 1.x protocol that the
// callers use, and the one entry point through which every request goes.
//
// Records are packed by 2 as the protocol lays them out. The identity keeps its 32-bit id and is 156
// bytes as on the 32-bit system. The records handed to the manager within the process (user interface,
// event, capability, native transfer) hold the layer's pointer-sized handles where the protocol has a
// handle or a pointer.
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdint>

typedef uint8_t TW_UINT8;
typedef int16_t TW_INT16;
typedef uint16_t TW_UINT16;
typedef int32_t TW_INT32;
typedef uint32_t TW_UINT32;
typedef uint16_t TW_BOOL;
typedef void* TW_MEMREF;
typedef HANDLE TW_HANDLE;
typedef char TW_STR32[34];

#pragma pack(push, 2)

struct TW_FIX32 {
    TW_INT16 Whole; // offset 0
    TW_UINT16 Frac; // 1/65536, offset 2
};
static_assert(sizeof(TW_FIX32) == 4);

struct TW_VERSION {
    TW_UINT16 MajorNum; // offset 0
    TW_UINT16 MinorNum; // offset 2
    TW_UINT16 Language; // offset 4
    TW_UINT16 Country;  // offset 6
    TW_STR32 Info;      // offset 8
};
static_assert(sizeof(TW_VERSION) == 42);

struct TW_IDENTITY {
    TW_UINT32 Id;              // given by the manager, offset 0
    TW_VERSION Version;        // offset 4
    TW_UINT16 ProtocolMajor;   // offset 46
    TW_UINT16 ProtocolMinor;   // offset 48
    TW_UINT32 SupportedGroups; // DG_* bits, offset 50
    TW_STR32 Manufacturer;     // offset 54
    TW_STR32 ProductFamily;    // offset 88
    TW_STR32 ProductName;      // the source's name, offset 122
};
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(offsetof(TW_IDENTITY, SupportedGroups) == 50 && offsetof(TW_IDENTITY, ProductName) == 122);

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;    // offset 0
    TW_BOOL ModalUI;   // offset 2
    TW_HANDLE hParent; // offset 4
};
static_assert(sizeof(TW_USERINTERFACE) == 4 + sizeof(TW_HANDLE));

struct TW_EVENT {
    TW_MEMREF pEvent;    // the window message (MSG*), offset 0
    TW_UINT16 TWMessage; // MSG_XFERREADY, MSG_CLOSEDSREQ or MSG_NULL back, offset 8
};
static_assert(sizeof(TW_EVENT) == sizeof(TW_MEMREF) + 2);

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;      // dots per inch, offset 0
    TW_FIX32 YResolution;      // offset 4
    TW_INT32 ImageWidth;       // pixels, offset 8
    TW_INT32 ImageLength;      // pixels, offset 12
    TW_INT16 SamplesPerPixel;  // offset 16
    TW_INT16 BitsPerSample[8]; // offset 18
    TW_INT16 BitsPerPixel;     // offset 34
    TW_BOOL Planar;            // offset 36
    TW_INT16 PixelType;        // TWPT_*, offset 38
    TW_UINT16 Compression;     // TWCP_*, offset 40
};
static_assert(sizeof(TW_IMAGEINFO) == 42 && offsetof(TW_IMAGEINFO, BitsPerPixel) == 34);

struct TW_PENDINGXFERS {
    TW_UINT16 Count; // pictures still to come, offset 0
    TW_UINT32 EOJ;   // offset 2
};
static_assert(sizeof(TW_PENDINGXFERS) == 6);

struct TW_CAPABILITY {
    TW_UINT16 Cap;        // CAP_* / ICAP_*, offset 0
    TW_UINT16 ConType;    // TWON_*, offset 2
    TW_HANDLE hContainer; // global memory holding the container, offset 4
};
static_assert(sizeof(TW_CAPABILITY) == 4 + sizeof(TW_HANDLE));

struct TW_ONEVALUE {
    TW_UINT16 ItemType; // TWTY_*, offset 0
    TW_UINT32 Item;     // the value, a TW_FIX32 in its bytes for TWTY_FIX32, offset 2
};
static_assert(sizeof(TW_ONEVALUE) == 6);

#pragma pack(pop)

typedef TW_IDENTITY* pTW_IDENTITY;

// Data groups
#define DG_CONTROL 0x0001u
#define DG_IMAGE 0x0002u
// Data argument types
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_USERINTERFACE 0x0009
#define DAT_IMAGEINFO 0x0101
#define DAT_IMAGENATIVEXFER 0x0104
// Messages
#define MSG_NULL 0x0000
#define MSG_GET 0x0001
#define MSG_GETDEFAULT 0x0003
#define MSG_GETFIRST 0x0004
#define MSG_GETNEXT 0x0005
#define MSG_SET 0x0006
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701
// Return codes
#define TWRC_SUCCESS 0
#define TWRC_FAILURE 1
#define TWRC_CANCEL 3
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
#define TWRC_XFERDONE 6
#define TWRC_ENDOFLIST 7
// Containers, item types, capabilities and their values
#define TWON_ONEVALUE 5
#define TWTY_UINT16 4
#define TWTY_FIX32 7
#define CAP_XFERCOUNT 0x0001
#define ICAP_COMPRESSION 0x0100
#define ICAP_PIXELTYPE 0x0101
#define ICAP_XRESOLUTION 0x1118
#define ICAP_YRESOLUTION 0x1119
#define ICAP_BITDEPTH 0x112b
#define TWPT_BW 0
#define TWPT_GRAY 1
#define TWPT_RGB 2
#define TWCP_NONE 0

// The entry point, looked up by its name "DSM_Entry" in the loaded manager.
typedef TW_UINT16 (*DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                  TW_UINT16 MSG, TW_MEMREF pData);
