// Writes a small station job for demonstrations and tests: the context file and the move file of a job
// with three shapes (a 40 mm square, a triangle and a circle of 15 mm radius drawn as 36 chords), each
// reached at travel height, cut at Z 0 and left by lifting again.
//
//   samplejob <program folder> <job name> <connect text>
//
// writes <program folder>/Jobs/<job>/<job>.jobinfo and <job>.structs. The connect text goes into the
// context file as it is ("NET:%NAME:127.0.0.1:PORT" names a network controller). Exit codes: 0 written,
// 2 bad arguments, 4 a file could not be written.
#include "jobinfo.h"
#include "movestruct.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kTravelHeight = 5.0; // mm above the work
constexpr double kPi = 3.14159265358979323846;
constexpr int kCircleChords = 36;

tagMOVESTRUCT Move(uint16_t kind, double x, double y, double z) {
    tagMOVESTRUCT m;
    std::memset(&m, 0, sizeof m);
    m.nKind = kind;
    m.dX = x;
    m.dY = y;
    m.dZ = z;
    return m;
}

// Travels above the first point, plunges, cuts along the points and lifts.
void AddShape(std::vector<tagMOVESTRUCT>& moves, const std::vector<std::pair<double, double>>& points) {
    moves.push_back(Move(MOVESTRUCT_RAPID, points[0].first, points[0].second, kTravelHeight));
    moves.push_back(Move(MOVESTRUCT_FEED, points[0].first, points[0].second, 0.0));
    for (size_t i = 1; i < points.size(); ++i)
        moves.push_back(Move(MOVESTRUCT_FEED, points[i].first, points[i].second, 0.0));
    moves.push_back(Move(MOVESTRUCT_RAPID, points.back().first, points.back().second, kTravelHeight));
}

template <class T>
bool WriteRecords(const fs::path& path, const T* records, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records), std::streamsize(sizeof(T) * count));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strlen(argv[3]) >= sizeof(JOB_INFO::szConnect))
        return 2;
    const std::string job = argv[2];
    if (job.empty() || job.find_first_of("/\\.") != std::string::npos)
        return 2;
    const fs::path folder = fs::path(argv[1]) / "Jobs" / job;
    std::error_code error;
    fs::create_directories(folder, error);

    JOB_INFO info;
    std::memset(&info, 0, sizeof info);
    std::snprintf(info.szText[0], sizeof info.szText[0], "%s", "Sample job");
    std::snprintf(info.szConnect, sizeof info.szConnect, "%s", argv[3]);
    info.dTravelSpeed = 150.0; // mm/s
    info.dCutSpeed = 30.0;     // mm/s
    info.dPlungeSpeed = 10.0;  // mm/s
    info.nCopies[0] = info.nCopies[1] = info.nCopies[2] = 1;
    info.nPathCount = 3;

    std::vector<tagMOVESTRUCT> moves;
    AddShape(moves, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}});
    AddShape(moves, {{70, 10}, {110, 10}, {90, 45}, {70, 10}});
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i <= kCircleChords; ++i) {
        const double a = 2 * kPi * i / kCircleChords;
        circle.emplace_back(150 + 15 * std::cos(a), 30 + 15 * std::sin(a));
    }
    AddShape(moves, circle);
    moves.push_back(Move(MOVESTRUCT_RAPID, 0, 0, kTravelHeight)); // back to the origin

    if (!WriteRecords(folder / (job + ".jobinfo"), &info, 1) ||
        !WriteRecords(folder / (job + ".structs"), moves.data(), moves.size()))
        return 4;
    std::printf("%s: %zu move records\n", (folder / (job + ".structs")).c_str(), moves.size());
    return 0;
}
