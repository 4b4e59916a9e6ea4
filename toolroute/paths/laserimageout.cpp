// The laser image output, for USB and network controllers alike.
//
// The converted picture is engraved line by line, one line per line spacing, bottom line first. Each
// engraved line is: a planned run-in of the acceleration length, an image line data start record (0x8003:
// pixels per line, X pulses per pixel and remainder, bits per pixel), the line's pixels in 16-byte
// records, a line data end record (0x8004) and a planned run-out. The pixel records carry the complement
// of the picture's bytes (a marked pixel, bit 0, is sent as 1; a grey level v as 255 - v); lines with odd
// numbers run backwards, so their pixels are sent in reverse order. Between lines the head steps to the
// next line that has something to engrave: a step of at most two blank lines is planned with the path's
// sweep table inside the image block; a longer gap closes the block (0x8002), jumps with the job's tables
// and opens a new one with a start record (0x8001) that announces no power table. Only the first start
// record is followed by the 16 records of the mode's power table.
//
// The pulse values of the records come from the device record: X pulses of a width and the length of
// one Y pulse (to which the first line's y is rounded).
#include "laserimagepath.h"
#include "decimalword.h"

#include "pathtables.h"
#include "rasterconvert.h"
#include "sweepwriter.h"
#include "wholesteps.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace sweepout;

namespace {

constexpr double kEps = 0.00001;
constexpr int kGapLines = 2; // a longer run of blank lines closes the image block

// Whole X pulses of the width from the left edge to the right (the fraction dropped) on the device's own
// pulses and travel, each edge read as its own decimal: a 6 mm picture at 12.37 mm is 500 pulses at 1000
// pulses on 12 mm, not the 499 of the edges' binary difference. 0 for a device record without a travel.
int XPulses(double left, double right, tagDEVICEPARA& d) {
    return d.axis[0].dTravel > 0 ? LaserSpan2WholePulses(0, left, right, d) : 0;
}
int XPulses(double left, double right, tagNETDEVICEPARA& d) {
    return NetLaserSpan2WholePulses(0, left, right, d);
}
// The length of one Y pulse in mm (on the travel the controller counts); 0 for a device record without
// pulses.
double YPulseLength(tagDEVICEPARA& d) {
    const tagDEVICEAXISPARA& y = d.axis[1];
    const double n = (double)y.nSteps * (double)y.nSubdivide;
    return n > 0 ? LaserAxisTravel(1, d) / n : 0;
}
double YPulseLength(tagNETDEVICEPARA& d) {
    const tagNETAXISPARA& y = d.axis[1];
    return y.wPulses != 0 ? (double)y.nLead / ((double)y.wPulses * 10000.0) : 0;
}
int YPulsesOverHalf(std::initializer_list<tagHELD> terms, tagDEVICEPARA& d) {
    return LaserSum2PulsesOverHalf(1, terms, d);
}
int YPulsesOverHalf(std::initializer_list<tagHELD> terms, tagNETDEVICEPARA& d) {
    return NetLaserSum2PulsesOverHalf(1, terms, d);
}
// The y of the sum of the terms on a whole number of Y pulses: truncated, one more when the rest exceeds
// half a pulse, on the exact pulses of the terms each read as its own decimal (the device's pulses and
// travel, not a pulse length in binary), so that a y at exactly half a pulse stays down.
template <typename DevRec> double RoundToPulses(std::initializer_list<tagHELD> terms, DevRec& d) {
    const double pulse = YPulseLength(d);
    double y = 0;
    for (const tagHELD& t : terms)
        y += t.dValue;
    if (!(pulse > 0) || !std::isfinite(y))
        return y;
    return YPulsesOverHalf(terms, d) * pulse;
}

double AccLength(CLaserSweepPath& p, tagDEVICEPARA& d) {
    const double acc = p.CalcAccLength(d);
    p.LoadDefaultSet();
    return acc;
}
double AccLength(CLaserSweepPath& p, tagNETDEVICEPARA& d) {
    return p.CalcAccLength(d, false);
}
void SetUpSpeed(tagSPEEDPARA& speed, float mmps) {
    speed.dJumpSpeed = DecimalValue(mmps);
}
void SetUpSpeed(tagNETSPEEDPARA& speed, float mmps) {
    // The typed speed's whole mm/s (the speed word holds its tenths: the job refuses a speed past it).
    speed.nJumpSpeed = WholeWithin<int16_t>(DecimalValue(mmps), WHOLE_TRUNCATE, 0);
}

// The converted picture, locked while the output reads it, as lines of `cols` pixels: the picture's own
// rows where it has that many pixels, else each row sampled to that many (the nearest pixel to the left of
// each column's place), as the lines sample the rows.
class Picture {
public:
    Picture(HDIB dib, int cols) : m_dib(dib) {
        LPVOID data = dib ? GlobalLock(dib) : nullptr;
        if (!data)
            return;
        PackedDibLayout l{};
        const WORD colours = DIBNumColors(data);
        if (ParsePackedDIB(data, GlobalSize(dib), l) && colours > 0 && l.width > 0 && cols > 0) {
            bits = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
            m_srcWidth = l.width;
            m_srcRowBytes = DibRowSize(l.width, bits);
            width = cols;
            height = l.height;
            rowBytes = (int)DibRowSize(cols, bits); // at most 65 535 pixels
            data_ = l.bits;
            topDown = l.topDown;
            ok = bits == l.header->biBitCount;
            if (cols != m_srcWidth) {
                m_sampled.assign((size_t)rowBytes, 0);
                m_from.resize((size_t)cols);
                for (int c = 0; c < cols; ++c)
                    m_from[(size_t)c] = (int)((long long)c * m_srcWidth / cols);
            }
        }
    }
    ~Picture() {
        if (m_dib)
            GlobalUnlock(m_dib);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Line r counted from the bottom line; a sampled line stays valid until the next call.
    const BYTE* Row(int r) const {
        const BYTE* src = data_ + (size_t)(topDown ? height - 1 - r : r) * m_srcRowBytes;
        if (m_from.empty())
            return src;
        BYTE* out = m_sampled.data();
        for (int c = 0; c < width; ++c) {
            const int x = m_from[(size_t)c];
            switch (bits) {
            case 1: {
                const BYTE bit = (BYTE)(0x80 >> (c & 7));
                if ((src[x >> 3] >> (7 - (x & 7))) & 1)
                    out[c >> 3] |= bit;
                else
                    out[c >> 3] &= (BYTE)~bit;
                break;
            }
            case 4: {
                const int v = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                out[c >> 1] = (BYTE)((c & 1) ? (out[c >> 1] & 0xF0) | v : (out[c >> 1] & 0x0F) | (v << 4));
                break;
            }
            default:
                out[c] = src[x];
                break;
            }
        }
        return out;
    }
    // A one-bit line holds a marked (0) pixel among its first width pixels; deeper lines always count.
    bool HasContent(int r) const {
        if (bits != 1)
            return true;
        const BYTE* row = Row(r);
        for (int x = 0; x < width; ++x)
            if (!((row[x >> 3] >> (7 - (x & 7))) & 1))
                return true;
        return false;
    }

    bool ok = false;
    int bits = 0, width = 0, height = 0, rowBytes = 0; // of the lines sent
    bool topDown = false;

private:
    HDIB m_dib;
    const BYTE* data_ = nullptr;
    int m_srcWidth = 0;
    size_t m_srcRowBytes = 0;
    std::vector<int> m_from;             // the picture's column of each line pixel, when sampled
    mutable std::vector<BYTE> m_sampled; // the sampled line
};

// The line data records of one line: the buffer collects 16 bytes and each record carries their
// complement.
std::vector<tagSWEEPPARARECORD> LineData(const Picture& pic, int row, bool reversed) {
    std::vector<tagSWEEPPARARECORD> out;
    BYTE buffer[sizeof(tagSWEEPPARARECORD)];
    auto emit = [&]() {
        tagSWEEPPARARECORD r;
        for (BYTE& b : buffer)
            b = (BYTE)~b;
        std::memcpy(&r, buffer, sizeof r);
        out.push_back(r);
    };
    const BYTE* src = pic.Row(row);
    if (!reversed) {
        for (int at = 0; at < pic.rowBytes; at += (int)sizeof buffer) {
            std::memset(buffer, 0, sizeof buffer);
            std::memcpy(buffer, src + at, std::min<size_t>(sizeof buffer, (size_t)(pic.rowBytes - at)));
            emit();
        }
    } else if (pic.bits != 1) {
        const int bytes = (pic.bits * pic.width + 7) / 8;
        for (int at = 0; at < bytes; at += (int)sizeof buffer) {
            std::memset(buffer, 0, sizeof buffer);
            for (int k = 0; k < (int)sizeof buffer && at + k < bytes; ++k)
                buffer[k] = src[bytes - 1 - (at + k)];
            emit();
        }
    } else {
        for (int at = 0; at < pic.width; at += IMAGE_BITS_PER_RECORD) {
            std::memset(buffer, 0, sizeof buffer);
            for (int k = 0; k < IMAGE_BITS_PER_RECORD && at + k < pic.width; ++k) {
                const int x = pic.width - 1 - (at + k);
                if ((src[x >> 3] >> (7 - (x & 7))) & 1)
                    buffer[k >> 3] |= (BYTE)(0x80 >> (k & 7));
            }
            emit();
        }
    }
    return out;
}

// Why the picture's lines cannot go out under the line records written for them (empty when they can): a
// record states `pixels` pixels of `bits` bits, and every line after it must carry the data records those
// take, read from a picture of that depth.
CString LineRecordMismatch(const Picture& pic, long long pixels, int bits) {
    CString why;
    const long long records = (pixels * bits + IMAGE_BITS_PER_RECORD - 1) / IMAGE_BITS_PER_RECORD;
    const long long sent = ((long long)pic.rowBytes + (long long)sizeof(tagSWEEPPARARECORD) - 1) /
                           (long long)sizeof(tagSWEEPPARARECORD);
    if (!pic.ok || pic.height < 1)
        why = "its converted picture cannot be read";
    else if (pic.bits != bits)
        why.Format("its converted picture has %d bits a pixel, where its line records state %d", pic.bits,
                   bits);
    else if (pic.width != pixels || sent != records)
        why.Format("its lines of %d pixels give %lld data records, where its line records state %lld pixels "
                   "(%lld records)",
                   pic.width, sent, pixels, records);
    return why;
}

} // namespace

namespace {

// The pixels of a line `width` mm long of `widthPulses` X pulses (see WriteImage): one a line spacing, no
// more than the line has pulses, 1 to 65 535.
long long LinePixels(double width, double spacing, int widthPulses) {
    // A count past the range (or no number of spacings) is laid within 1 to 65 535 below, as any count is.
    long long cols = WholeWithin<long long>(RoundedSpacings(width, spacing), WHOLE_TRUNCATE, 0);
    if (widthPulses > 0)
        cols = std::min<long long>(cols, widthPulses);
    return std::clamp<long long>(cols, 1, UINT16_MAX);
}

// The pulses of one pixel of the line as the output counts them: the line's whole X pulses over its pixels.
template <typename DevRec> long long PixelPulses(const CDRect& rect, float lineSpace, DevRec& device) {
    const double spacing = BinaryWidened(lineSpace);
    if (!(spacing > 0))
        return 0;
    const int widthPulses = XPulses(rect.left, rect.right, device);
    return widthPulses / LinePixels(rect.Width(), spacing, widthPulses);
}

template <typename DevRec> CString PixelsPastWordOf(const CDRect& rect, float lineSpace, DevRec& device) {
    CString why;
    const long long pulses = PixelPulses(rect, lineSpace, device);
    if (pulses > (long long)UINT16_MAX)
        why.Format("its line spacing, %.7g mm, makes its pixels %lld X pulses wide, past the %u a line "
                   "record states",
                   DecimalValue(lineSpace), pulses, (unsigned)UINT16_MAX);
    return why;
}

} // namespace

CString CLaserImagePath::PixelsPastWord(tagDEVICEPARA& device) {
    return PixelsPastWordOf(m_ImageRect, m_fLineSpace, device);
}

CString CLaserImagePath::PixelsPastWord(tagNETDEVICEPARA& device) {
    return PixelsPastWordOf(m_ImageRect, m_fLineSpace, device);
}

CString CLaserImagePath::LinesUnreadable() {
    const Picture pic(m_hDIB, 1);
    if (!pic.ok)
        return CString("its converted picture's colour table does not match its bits a pixel");
    return LineRecordMismatch(pic, 1, LineBits());
}

C3DDPoint CLaserImagePath::GetStartPoint(CDRect& job, tagDEVICEPARA& device) {
    CalcAccLength(device);
    return C3DDPoint(m_ImageRect.left, FlippedY(job, m_ImageRect.bottom), 0);
}

C3DDPoint CLaserImagePath::GetStartPoint(CDRect& job, tagNETDEVICEPARA& device) {
    CalcAccLength(device, false);
    return C3DDPoint(m_ImageRect.left, FlippedY(job, m_ImageRect.bottom), 0);
}

int CLaserImagePath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                               CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                               CDRect& job) {
    return WriteImage(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
}

int CLaserImagePath::NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                               CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                               CDRect& job) {
    return WriteImage(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
}

template <typename DevRec, typename SpeedRec>
int CLaserImagePath::WriteImage(CFile& file, C3DDPoint& pos, DevRec& device, SpeedRec& speed, CDWordArray& pulses,
                                CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) {
    const double base = FlippedY(job, m_ImageRect.bottom); // device y of the image's bottom line
    if (m_SegmentRegion.Height() > kEps && (base <= m_SegmentRegion.top || base >= m_SegmentRegion.bottom - kEps))
        return 0;
    const double acc = AccLength(*this, device);
    // A start word past its word writes nothing: the job refuses such a path before it writes anything
    // (WordsPastRange), naming the field.
    if (StartWords words; !StartWordsPast(*this, device, CString(), words).IsEmpty())
        return 0;
    // Lines and pixels are counted on the stored spacing's binary value, as Calc counted the converted
    // picture's (RoundedSpacings); the lines lie on the spacing's decimal.
    const double spacing = BinaryWidened(m_fLineSpace);
    // Without a line spacing there are no lines to send: nothing is written (the job refuses such a path
    // before it writes anything, MissingOutput).
    if (!(spacing > 0))
        return 0;
    const double left = m_ImageRect.left, right = m_ImageRect.right;
    // The run-in and run-out ends of the lines, each edge and the acceleration length on its own decimal.
    const double leftIn = DecimalSum({left, -acc}), leftOut = DecimalSum({left, acc}),
                 rightIn = DecimalSum({right, -acc}), rightOut = DecimalSum({right, acc});
    const int widthPulses = XPulses(left, right, device);
    // One line and one pixel a line spacing, counted as Calc counts the converted picture's rows and
    // columns (the stored single-precision spacing leaves a whole number of spacings a hair short): for a
    // picture made for its rectangle, its own rows and pixels. A picture whose rectangle has changed since
    // (an engraving that follows the shape it was combined with) is sampled to them. The line record holds
    // the pixel count and the pulses a pixel in 16 bits: at most 65535 pixels, and no more than the line
    // has pulses, so that each pixel has at least one.
    // The picture's rows are fewer than 2^31 (Calc makes no larger one): a count, laid within the int.
    const int lines = WholeWithin<int>(RoundedSpacings(m_ImageRect.Height(), spacing), WHOLE_TRUNCATE, 0);
    const long long cols = LinePixels(m_ImageRect.Width(), spacing, widthPulses);
    Picture pic(m_hDIB, (int)cols);
    if (!pic.ok)
        return 0; // no picture: nothing written, and not counted as written
    if (const CString why = LineRecordMismatch(pic, cols, LineBits()); !why.IsEmpty()) {
        CString text;
        text.Format("The engraving of element %d was not written: %s.", GetSrcEleID(), (const char*)why);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return 0;
    }
    auto rowOf = [&](int i) { return (int)((long long)i * pic.height / std::max(lines, 1)); };
    auto nextLine = [&](int from) {
        int i = from;
        while (i < lines && rowOf(i) < pic.height && !pic.HasContent(rowOf(i)))
            ++i;
        return i;
    };

    CSweepWriter<DevRec, SpeedRec> w(file, device, speed, pulses, counts, m_SweepPulses, m_SweepCounts, check,
                               maxSpeedIndex);
    // First jump: to the run-in start of the first line with content.
    int f = nextLine(0);
    CDPoint position(pos.x, pos.y);
    {
        // The job's height as its edges and the spacing as the path's float: each term on its own decimal.
        const double y = RoundToPulses({std::fmax(job.top, job.bottom), -std::fmin(job.top, job.bottom),
                                        -m_ImageRect.bottom, DecimalMultiple(m_fLineSpace, f)},
                                       device);
        w.Open(position);
        position = CDPoint(acc > kEps ? leftIn : left, y);
        w.Add(position, 0);
        w.Flush(false, 1, 0, 0, 0);
    }
    // The image start with the mode's power table.
    const KeptField<int> power(MaxPower());
    if (MaxPower() > 100)
        MaxPower() = 100;
    {
        BYTE table[POWER_TABLE_SIZE];
        BuildPowerTable(table, ModeInfo());
        BYTE records[(1 + SWEEP_POWER_TABLE_RECORDS) * sizeof(tagSWEEPPARARECORD)];
        w.record = StartRecord(*this, device, IMAGE_REC_START, SWEEP_POWER_TABLE_RECORDS);
        std::memcpy(records, &w.record, sizeof w.record);
        std::memcpy(records + sizeof w.record, table, sizeof table);
        w.WriteRecords(records, 1 + SWEEP_POWER_TABLE_RECORDS);
    }
    SetUpSpeed(speed, m_fSpeed);
    m_dWorkDist = 0;
    int g = 0;
    const uint16_t depth = (uint16_t)((m_nImageMode == IMAGE_MODE_GREY ? 8 : 1) << 8);
    while (f < lines && rowOf(f) < pic.height) {
        const int row = rowOf(f);
        const bool back = g % 2 == 1;
        const double y = position.y;
        w.block.RemoveAll();
        w.flags.RemoveAll();
        w.Add(CDPoint(back ? leftOut : leftIn, y), 0);
        w.Add(CDPoint(left, y), 0);
        w.Add(CDPoint(back ? leftIn : leftOut, y), 0);
        m_dWorkDist += m_ImageRect.Width();
        position = CDPoint(back ? rightIn : leftOut, y);
        CMoveLines moves, half;
        w.PlanBlock(moves, true, 1, 0, 1, 1);
        const INT_PTR runIn = moves.GetSize() / 2;
        half.SetSize(runIn);
        for (INT_PTR k = 0; k < runIn; ++k)
            half[k] = moves[k];
        w.WriteMoves(half);

        std::vector<tagSWEEPPARARECORD> list;
        tagSWEEPPARARECORD lineRec = w.record;
        lineRec.wCode = IMAGE_REC_LINE_START;
        lineRec.wPower = (uint16_t)pic.width;
        lineRec.wTables = (uint16_t)(widthPulses / pic.width);
        lineRec.wReserved = depth;
        lineRec.wBacklash = (uint16_t)(widthPulses % pic.width);
        list.push_back(lineRec);
        const std::vector<tagSWEEPPARARECORD> data = LineData(pic, row, back);
        list.insert(list.end(), data.begin(), data.end());
        lineRec.wCode = IMAGE_REC_LINE_END;
        list.push_back(lineRec);
        w.record = lineRec;
        w.WriteRecords(list.data(), (int)list.size());

        half.SetSize(moves.GetSize() - runIn);
        for (INT_PTR k = runIn; k < moves.GetSize(); ++k)
            half[k - runIn] = moves[k];
        w.WriteMoves(half);

        const int next = nextLine(f + 1);
        const int skipped = next - f - 1;
        w.Open(position);
        // Line `next` a whole number of spacings above the bottom line, on the decimals of the spacing and
        // of the bottom line's y.
        position = CDPoint(position.x, DecimalSum({base, DecimalMultiple(m_fLineSpace, next)}));
        w.Add(position, 0);
        if (std::abs(skipped) > kGapLines) {
            w.Write(IMAGE_REC_END);
            w.Flush(false, 1, 0, 0, 0);
            w.record = StartRecord(*this, device, IMAGE_REC_START, 0);
            w.WriteRecords(&w.record, 1);
        } else {
            w.Flush(true, 1, 0, 0, 1);
        }
        ++g;
        f = next;
    }
    w.Write(IMAGE_REC_END);
    pos = C3DDPoint(g % 2 == 0 ? leftIn : rightOut, FlippedY(job, m_ImageRect.top), 0);
    return 1;
}
