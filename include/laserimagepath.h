// The laser image: a picture placed in a document rectangle, engraved line by line. Calc scales the
// picture to one pixel per line spacing and converts it (black and white by ordered dithering, a
// threshold or error diffusion; grey levels; or a grey relief edge for two-colour pictures); the output
// sends each line as raw pixel data between image line records, framed by planned run-in and run-out
// moves, alternate lines in opposite directions. The path keeps the converted picture, not the source,
// so a document read back draws and outputs without converting again. The path factory builds it for
// kind code 3.
#pragma once

#include "lasersweeppath.h"

inline constexpr unsigned IDS_PATH_LASER_IMAGE_NAME = 51017;
inline constexpr int LASER_IMAGE_PARA_VERSION = 105;
// Document versions from which the archive record holds each group of fields.
inline constexpr int LASER_IMAGE_DOC_CURVE = 204;    // the power curve (below: a 24-byte block, dropped)
inline constexpr int LASER_IMAGE_DOC_BACKLASH = 207; // image option E and the backlash
// The mode group index and the output factor follow from the sweep kind's versions (214 and 216).
// The converted picture is archived in pieces of at most this many bytes.
inline constexpr int LASER_IMAGE_ARCHIVE_PIECE = 4096;

// Image line record codes (the start and end codes are the sweep's).
inline constexpr uint16_t IMAGE_REC_START = 0x8001;
inline constexpr uint16_t IMAGE_REC_END = 0x8002;
inline constexpr uint16_t IMAGE_REC_LINE_START = 0x8003;
inline constexpr uint16_t IMAGE_REC_LINE_END = 0x8004;
// Pixels of a one-bit line in one 16-byte data record.
inline constexpr int IMAGE_BITS_PER_RECORD = 128;

// Conversion modes.
enum {
    IMAGE_MODE_BAYER = 0,     // ordered dithering, levels spread first
    IMAGE_MODE_GREY = 1,      // grey levels (or the relief edge of a two-colour picture)
    IMAGE_MODE_THRESHOLD = 2, // black and white at a threshold
    IMAGE_MODE_BAYER_RAW = 3, // ordered dithering of the levels as they stand
    IMAGE_MODE_DIFFUSION = 6, // error diffusion (4, 8, 4)
};

// The parameter block in path-set and template files, version 105 (376 bytes). Older blocks lack fields
// and the fields after them move up: up to 100 the mode group index; below 102 the mode record (102 to
// 104 hold its first 96 bytes); below 103 the output factor.
#pragma pack(push, 1)
struct tagLASERIMAGEPARA {
    int32_t nVersion;         // offset 0
    int32_t nPriority;        // offset 4
    int32_t nLayer;           // offset 8
    float fLineSpace;         // offset 12: mm
    int32_t nMaxPower;        // offset 16: percent
    float fLeadTime;          // offset 20: ms
    float fSpeed;             // offset 24: mm/s
    float fAccLength;         // offset 28: mm
    float fLagTime;           // offset 32: ms
    int32_t nImageMode;       // offset 36
    int32_t nImageOptA;       // offset 40
    int32_t nImageOptB;       // offset 44
    int32_t nStretchOption;   // offset 48
    int32_t nImageOptC;       // offset 52
    int32_t nImageOptD;       // offset 56
    int32_t nImageOptE;       // offset 60
    float fBacklash;          // offset 64: mm
    int32_t bBorder;          // offset 68
    int32_t nBorderValue;     // offset 72
    int32_t nBorderOption;    // offset 76
    int32_t bSlope;           // offset 80
    float fSlopeWidth;        // offset 84: mm
    tagLASERPOWERCURVE curve; // offset 88
    float fSlopePower1;       // offset 216: percent
    float fSlopePower2;       // offset 220: percent
    int32_t nModeGroup;       // offset 224
    tagLASERMODEINFO mode;    // offset 228
    float fOutFactor;         // offset 372
};
#pragma pack(pop)
static_assert(sizeof(tagLASERIMAGEPARA) == 376);
static_assert(offsetof(tagLASERIMAGEPARA, nImageMode) == 36 && offsetof(tagLASERIMAGEPARA, fBacklash) == 64);
static_assert(offsetof(tagLASERIMAGEPARA, curve) == 88 && offsetof(tagLASERIMAGEPARA, fSlopePower1) == 216);
static_assert(offsetof(tagLASERIMAGEPARA, nModeGroup) == 224 && offsetof(tagLASERIMAGEPARA, mode) == 228);
static_assert(offsetof(tagLASERIMAGEPARA, fOutFactor) == 372);

class TOOLROUTE_API CLaserImagePath : public CLaserSweepPath {
public:
    CLaserImagePath();
    CLaserImagePath(int srcEleId, int priority);
    ~CLaserImagePath() override;

    using CLaserSweepPath::Calc;
    // Converts the source picture for the rectangle; the source stays the caller's. A line spacing of 0
    // or less, a mode without a converter, or a rectangle smaller than one line spacing leaves the path
    // without a converted picture; so does a picture beyond the layer's limits and a conversion that
    // fails (an unreadable source, no memory), each with a message naming the element and the reason.
    // The picture held is let go only once a new one has been made. One this machine cannot make again (a
    // picture past its limits, kept as stored (PictureNotHeld), or any picture where the source cannot be
    // read here) is only replaced by a new one: when none can be made, the path keeps that picture and its
    // rectangle, so a save still writes them back, and the message says so; picture settings changed since
    // (spacing, image mode, smoothing, border, relief) go back to those the kept picture was made for, and
    // the message says that too; kept for another rectangle it is marked (PictureMismatch). Such a picture
    // that a new one replaced is held aside: a later calculation for its rectangle and settings that makes
    // no picture here (an undo) takes it back rather than leaving the path without one.
    void Calc(int srcEleId, HDIB source, CDRect rect) override;
    // True when the picture held is the one a calculation for the rectangle with the path's picture settings
    // gives: nothing the picture depends on has changed since it was made, so an edit of the path's other
    // parameters (power, speed) leaves it as it is.
    bool HoldsPictureFor(const CDRect& rect);
    // Calculates the picture again from the source for the rectangle without a message (the drawing being
    // opened tells once); true when a new picture replaced the one held. When none can be made the held
    // picture, its rectangle and its settings stay, and `why` says why none was made.
    bool Renew(int srcEleId, HDIB source, CDRect rect, CString& why);
    // Why the converted picture held does not match the path (empty when it does, or none is held): its
    // bits a pixel are not those its image mode sends; or, given the rectangle of the picture element the
    // engraving is worked from, it lies elsewhere or its size is not what that rectangle gives at the line
    // spacing; or it was kept where a calculation for another rectangle could make none. Read from what
    // is stored, so every machine knows it.
    CString PictureMismatch(const CDRect* elementRect = nullptr);
    // Why the output cannot read the converted picture as lines of the image mode's depth (its colour
    // table and bits a pixel disagree, or its depth is not the lines'); empty when it can.
    CString LinesUnreadable();
    // Why the machine's line records cannot state this engraving's pixels: a line record holds the pulses
    // a pixel in 16 bits, so pixels wider than 65 535 of the machine's X pulses cannot be sent; empty when
    // they can.
    CString PixelsPastWord(tagDEVICEPARA& device);
    CString PixelsPastWord(tagNETDEVICEPARA& device);
    // Marks the held picture as not matching the path, for the reason given (empty clears it); a job with
    // it is refused with that reason until a calculation makes a new picture.
    void SetPictureMismatch(const CString& why) { m_Mismatch = why; }
    // For an engraving that cannot be calculated again (one carried onto a shape holds no source picture):
    // picture settings changed since its picture was made go back to those, and the user is told; true
    // when something went back.
    bool KeepPictureSettings();
    // Bits a pixel of the lines the job sends for the image mode (8 for grey levels, else 1).
    int LineBits() const { return m_nImageMode == IMAGE_MODE_GREY ? 8 : 1; }
    // Why the path has no converted picture to engrave (empty when it has one): a job with it is refused.
    CString MissingOutput() override;
    // Why the converted picture it keeps cannot be held on this machine: a sound picture read from a drawing
    // made where there was more memory, past this machine's limits; empty when there is none such. The
    // path keeps the stored bytes unread (not drawn, not engraved) and writes them back unchanged.
    CString PictureNotHeld() const;
    // Why the last calculation or copy made no picture (empty when it made one): a copy that could not take
    // the picture (CopyDataToDst FALSE) says so here whatever else its source lacks.
    CString NoPictureReason() const { return m_NoPicture; }
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    // Both return 1, or 0 (nothing written) when the image lies outside the current band or the path has
    // no converted picture (MissingOutput).
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                  CDRect& job) override;
    int OutputFile(CFile& file, int flag) override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    CString GetInitParaFileName() override;
    // The parameter block, written as version 105; reading takes the block's own version. A block cut
    // short throws the file's end-of-file exception and leaves the path as it was.
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    CBasePath* CreateNew() override;
    C3DDPoint GetStartPoint(CDRect& job, tagNETDEVICEPARA& device) override;
    C3DDPoint GetStartPoint(CDRect& job, tagDEVICEPARA& device) override;
    // FALSE when the picture could not be copied (CopyDataFromSrc).
    BOOL CopyDataToDst(CBasePath* dst) override;
    double GetCurrAccLength() override;
    void WriteEle(CArchive& ar) override;
    // A stored picture size beyond the archive's remaining bytes, or stored bytes that are no sound picture
    // (a header of no form read here, sizes beyond its bytes), throw the archive's exception before the path
    // keeps anything of it; a sound picture past this machine's limits is kept (PictureNotHeld).
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;

    // Takes the rectangle and a copy of the picture block (null: no picture). False when there is no memory
    // for the copy: the picture held stays, with its rectangle, and MissingOutput says why none was taken.
    bool CopyDataFromSrc(HDIB dib, CDRect& rect);

    void GetParaBlock(tagLASERIMAGEPARA& block);
    void SetParaBlock(const tagLASERIMAGEPARA& block);

    HDIB GetConvertedDIB() const { return m_hDIB; }
    CDRect GetImageRect() const { return m_ImageRect; }
    // Places the converted picture it holds on another rectangle (the output samples it to its size).
    void SetImageRect(const CDRect& rect) { m_ImageRect = rect; }

    // The parameters, for the parameter pages and the tests.
    int m_nImageMode = IMAGE_MODE_BAYER;
    int m_nImageOptA = 0;
    int m_nImageOptB = 0;
    int m_nStretchOption = 0; // handed to the stretch
    int m_nImageOptC = 0;
    int m_nImageOptD = 0;
    int m_bBorder = 0;
    int m_nBorderValue = 0;
    int m_nBorderOption = 0; // handed to the stretch
    int m_nImageOptE = 0;

private:
    template <typename DevRec, typename SpeedRec>
    int WriteImage(CFile& file, C3DDPoint& pos, DevRec& device, SpeedRec& speed, CDWordArray& pulses,
                   CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job);
    void FreeDIB();
    // Calc's conversion: the new picture for the rectangle in `made` (null: none, m_NoPicture says why),
    // the picture held untouched; returns the message that tells why none was made (empty: none to tell).
    CString Convert(int srcEleId, HDIB source, const CDRect& rect, HDIB& made);
    // False when this machine cannot make the picture held again from the source: it is stored past this
    // machine's limits, or the source cannot be read here (or there is none).
    bool CanMakeAgain(HDIB source) const;
    // Lets the picture held go and holds the one given (null: none) for the rectangle, made with the
    // path's settings.
    void Hold(HDIB made, const CDRect& rect);

    // The settings a converted picture is made with: a picture made with others is not this path's.
    struct PictureSettings {
        float lineSpace = 0;
        int mode = IMAGE_MODE_BAYER;
        int stretch = 0;
        int border = 0;
        // The relief (sloped edges) the picture is worked with.
        int slope = 0;
        float slopeWidth = 0, slopePower1 = 0, slopePower2 = 0;
        bool operator==(const PictureSettings& o) const;
        bool operator!=(const PictureSettings& o) const { return !(*this == o); }
    };
    PictureSettings Settings();
    void ApplySettings(const PictureSettings& settings);
    // A picture this machine cannot make again, replaced by a new one: its rectangle and settings.
    struct Aside {
        HDIB dib = nullptr;
        CDRect rect;
        PictureSettings made;
    };
    void FreeAside();
    // The held picture that a calculation for the rectangle from the source, made no picture, leaves: the
    // one held aside for it (the one held put aside in its place when keepHeld, else let go), or the one
    // held kept where it was (its settings back as they were); the text told.
    CString KeepWhenNoneMade(int srcEleId, HDIB source, bool keepHeld, const CDRect& rect);

    HDIB m_hDIB = nullptr; // the converted picture, owned
    bool m_bStoredPicture = false; // m_hDIB holds the bytes read from the drawing (or a copy of them)
    CString m_NoPicture;   // why the last Calc made none (empty: it made one, or none was asked for yet)
    CDRect m_ImageRect;    // mm, document coordinates
    PictureSettings m_Made; // the settings m_hDIB was made with
    CString m_Mismatch;     // why m_hDIB does not match the path, beyond what its bytes show
    // A calculation found that this machine cannot make m_hDIB again (CanMakeAgain): a new picture, even
    // one made from another source, puts it aside rather than letting it go.
    bool m_bOnlyCopy = false;
    Aside m_Aside;
};
