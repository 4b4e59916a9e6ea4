// Direct output of a polyline job to a USB controller, without a document.
//
// The job file is written into a temporary file: header and tables, an opening path record with an
// identity power table, each polyline (the positioning move before every polyline but the first, whose
// first point is the job's start position), a closing path record and the end record. It is copied onto
// the controller's disk as "test1.dat" and started; the call then follows the controller's work state
// until the job has ended. Every wait is bounded: the parameters and the acceptance of the file by time,
// the transfer and the running job by the link (a lost link or device ends them with 0). Messages of the
// calling thread are dispatched one at a time while it waits.
#include "activedevice.h"
#include "decimalword.h"
#include "beamrate.h"
#include "jobupload.h"
#include "laserjobfile.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>

namespace {

constexpr char kDeviceJobName[] = "test1.dat";
constexpr WORD kPathHeader = 0x8007;
constexpr WORD kPathEnd = 0x8008;
constexpr WORD kPathWord1 = 200;
constexpr WORD kPathWord2 = 16;
constexpr int kPowerTableRecords = 16;
constexpr float kAxis2Distance = 5.0f;

// Dispatches one pending message of the thread.
void PumpOne() {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool LinkLost(CUSBDevCnnt& cnnt) {
    return !cnnt.IsDeviceOpen() || !cnnt.m_bLinked.load();
}

// Removes the temporary file when the output ends, however it ends.
class TempJobFile {
public:
    TempJobFile() {
        char folder[MAX_PATH] = {};
        char name[MAX_PATH] = {};
        if (GetTempPath(MAX_PATH, folder) && GetTempFileName(folder, "las", 0, name))
            m_path = name;
    }
    ~TempJobFile() {
        if (!m_path.IsEmpty())
            DeleteFile(m_path);
    }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
};

using MoveLines = CArray<tagNEWMOVELINE, tagNEWMOVELINE&>;

// The opening or closing path record: mark, 200, 16, 0, 0, 0, power x 10, 1.
tagNEWMOVELINE PathRecord(WORD mark, uint16_t tenths) {
    const WORD words[8] = {mark, kPathWord1, kPathWord2, 0, 0, 0, tenths, 1};
    tagNEWMOVELINE record;
    std::memcpy(&record, words, sizeof record);
    return record;
}

// Writes the records and folds them into the check; the speed index of special records is not one.
void WriteRecords(CFile& file, char* check, MoveLines& records, int& maxSpeedIndex) {
    WriteFoldedMoveLines(file, check, records, maxSpeedIndex);
}

// The job file; false when it cannot be written.
bool WriteDirectJob(CFile& file, tagDEVICEPARA& dev, tagSPEEDPARA& first, tagSPEEDPARA& second,
                    CArray<CDPoint, CDPoint>& points, CWordArray& counts, uint16_t power) {
    const CDPoint origin = points[0];
    CDRect job(0, 0, 0, 0);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        const double x = points[i].x - origin.x, y = points[i].y - origin.y;
        job.left = std::fmin(job.left, x);
        job.right = std::fmax(job.right, x);
        job.top = std::fmin(job.top, y);
        job.bottom = std::fmax(job.bottom, y);
    }
    CDWordArray pulses1, pulses2;
    CWordArray counts1, counts2;
    CString name(kDeviceJobName);
    if (!LaserWriteStartOutFile(file, dev, first, second, pulses1, counts1, pulses2, counts2, 0.0, job, 0.0,
                                0.0, kAxis2Distance, nullptr, name))
        return false;

    char check[16] = {};
    int cutIndex = 0, otherIndex = 0;
    MoveLines special;
    tagNEWMOVELINE opening = PathRecord(kPathHeader, power);
    special.Add(opening);
    for (int r = 0; r < kPowerTableRecords; ++r) {
        BYTE table[16];
        for (int b = 0; b < 16; ++b)
            table[b] = (BYTE)(r * 16 + b);
        tagNEWMOVELINE record;
        std::memcpy(&record, table, sizeof record);
        special.Add(record);
    }
    WriteRecords(file, check, special, otherIndex);

    CDPoint last(0, 0);
    INT_PTR at = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); ++k) {
        const INT_PTR n = counts[k];
        if (n == 0)
            continue;
        MoveLines moves;
        if (k >= 1) {
            CArray<C3DDPoint, C3DDPoint&> hop;
            C3DDPoint from(last.x, last.y, 0), to(points[at].x, points[at].y, 0);
            hop.Add(from);
            hop.Add(to);
            CWordArray flags;
            flags.Add(0);
            flags.Add(0);
            GetLaserRealNewMoveLineArray(moves, hop, flags, pulses1, counts1, 1, dev, first, 0, 0, 0);
            WriteRecords(file, check, moves, otherIndex);
        }
        CArray<C3DDPoint, C3DDPoint&> line;
        CWordArray flags;
        for (INT_PTR i = 0; i < n; ++i) {
            C3DDPoint p(points[at + i].x, points[at + i].y, 0);
            line.Add(p);
            flags.Add(1);
        }
        moves.RemoveAll();
        GetLaserRealNewMoveLineArray(moves, line, flags, pulses1, counts1, 0, dev, first, 0, 0, 0);
        WriteRecords(file, check, moves, cutIndex);
        last = points[at + n - 1];
        at += n;
    }

    special.RemoveAll();
    tagNEWMOVELINE closing = PathRecord(kPathEnd, power);
    special.Add(closing);
    WriteRecords(file, check, special, otherIndex);
    LaserWriteEndOutFile(file, check, 0, 0, cutIndex, 0, job, 0);

    BYTE header[CTRL_HEADER_SIZE] = {};
    file.SeekToBegin();
    if (file.Read(header, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return false;
    const uint16_t mark = 1;
    const int32_t x = LaserMM2PulseNumber(0, origin.x, dev);
    const int32_t y = LaserMM2PulseNumber(1, origin.y, dev);
    std::memcpy(header + LASER_HDR_START_MARK, &mark, sizeof mark);
    std::memcpy(header + LASER_HDR_START_X, &x, sizeof x);
    std::memcpy(header + LASER_HDR_START_Y, &y, sizeof y);
    file.SeekToBegin();
    file.Write(header, CTRL_HEADER_SIZE);
    return true;
}

} // namespace

long LaserDrctOutPath(CUSBDevCnnt* cnnt, HWND window, CArray<CDPoint, CDPoint>& points, CWordArray& counts,
                      float speedLimit, float power) {
    // The power in tenths of a percent goes to a 16-bit word: one it cannot hold (below 0, past 6553.5 %,
    // no number) sends no job, and the user is told, instead of a job at another power.
    uint16_t tenths = 0;
    if (!WholeFits(DecimalWord(power, 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, tenths)) {
        CString text;
        text.Format("The job was not sent: its power, %.7g %%, is outside what the power word holds, 0 to "
                    "6553.5 %%.",
                    DecimalValue(power));
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return 0;
    }
    // A network controller's settings are no USB parameter block: decoding them would make a nonsense job.
    if (cnnt == nullptr || cnnt->m_nPort == DEV_PORT_NET || cnnt->m_nPort == DEV_PORT_NET_DRIVE)
        return 0;
    // Polylines that name more points than there are, or none at all, make no job.
    INT_PTR named = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); ++k)
        named += counts[k];
    if (named == 0 || named > points.GetSize())
        return 0;

    WORD block[DEV_PARA_REPORT_BUFFER / 2] = {};
    const DWORD asked = GetTickCount();
    while (!cnnt->ReportDevParas(block)) {
        if (GetTickCount() - asked >= DIRECT_PARA_WAIT_MS)
            return 0;
        Sleep(DIRECT_POLL_MS);
    }
    tagDEVICEPARA dev{};
    tagSPEEDPARA first{}, second{};
    GetDevPara(block, dev, first, second);

    TempJobFile temp;
    if (temp.Path().IsEmpty())
        return 0;
    {
        CFile file;
        if (!file.Open(temp.Path(), CFile::modeCreate | CFile::modeReadWrite))
            return 0;
        const double limit = DecimalValue(speedLimit);
        for (tagSPEEDPARA* s : {&first, &second})
            if (limit < s->dJumpSpeed)
                s->dJumpSpeed = limit;
        // A job that cannot be written whole (a full disk) is not sent: the caller learns it from the 0.
        try {
            if (!WriteDirectJob(file, dev, first, second, points, counts, tenths))
                return 0;
            file.Close();
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            return 0;
        }
    }

    const DWORD offered = GetTickCount();
    while (cnnt->TransDataToDisk(window, temp.Path(), kDeviceJobName, 1, 1, 1, 1) != 1) {
        if (GetTickCount() - offered >= DIRECT_TRANSFER_WAIT_MS || LinkLost(*cnnt))
            return 0;
        Sleep(DIRECT_POLL_MS);
        PumpOne();
    }
    while (cnnt->m_bTransfer.load()) {
        if (LinkLost(*cnnt))
            return 0;
        Sleep(DIRECT_POLL_MS);
        PumpOne();
    }
    if (cnnt->m_bError.load())
        return 0;

    cnnt->m_nWorkState = DEV_WORK_RUNNING;
    for (;;) {
        if (!cnnt->QueryCorPos(3) && LinkLost(*cnnt))
            return 0;
        if (cnnt->m_nWorkState.load() != DEV_WORK_RUNNING)
            break;
        if (LinkLost(*cnnt))
            return 0;
        Sleep(DIRECT_POLL_MS);
        PumpOne();
    }
    return 1;
}

long MachineDrctOutPath(CUSBDevCnnt*, HWND, CArray<C3DDPoint, C3DDPoint&>&, CWordArray&,
                        CArray<double, double>&) {
    // A header without move records or end record must not be started on a machine.
    return 0;
}
