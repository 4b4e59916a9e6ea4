// The station's conversion library, loaded by name from the program folder, converting the move files of
// grid jobs that a test writes into a temporary folder of its own, which the drive Q: stands for.
#pragma once

#include "gridjobs.h"
#include "motionplan.h"
#include "qdtesttmp.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class GridConverter {
public:
    GridConverter() = default;
    GridConverter(const GridConverter&) = delete;
    GridConverter& operator=(const GridConverter&) = delete;
    ~GridConverter() { Close(); }

    // Makes the folder (a mkdtemp pattern below the tests' temporary folder) and loads the library; false
    // when either cannot be had.
    bool Open(const char* pattern) {
        std::string folder = qdtest::TempPath(pattern);
        if (!mkdtemp(folder.data()))
            return false;
        m_root = folder;
        winport::SetDriveRoot('Q', folder.c_str());
        m_library = LoadLibrary("motionplan");
        if (m_library)
            m_convert = reinterpret_cast<QNTransDataProc>(GetProcAddress(m_library, "QNTransData"));
        return m_convert != nullptr;
    }
    void Close() {
        if (m_library)
            FreeLibrary(m_library);
        m_library = nullptr;
        m_convert = nullptr;
        if (!m_root.empty()) {
            winport::SetDriveRoot('Q', nullptr);
            std::filesystem::remove_all(m_root);
            m_root.clear();
        }
    }
    HMODULE Library() const { return m_library; }

    // Writes the job's move file <folder>/<name>/job.structs.
    void Write(const GridJob& job) const {
        std::filesystem::create_directories(m_root / job.name);
        std::ofstream(m_root / job.name / "job.structs", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(job.moves.data()),
                   (std::streamsize)(job.moves.size() * sizeof(tagMOVESTRUCT)));
    }
    // Converts the job's move file written before on axes of lead[a] (0.0001 mm) and pulses[a] a
    // revolution under the rule: the data file's bytes, empty when the conversion failed.
    std::vector<uint8_t> Convert(const GridJob& job, const int64_t (&lead)[3], const int64_t (&pulses)[3],
                                 const tagSPEEDRULER& rule) const {
        CNC_CONFIG_ENTRY config = StationConfig();
        for (int a = 0; a < 3; ++a) {
            config.settings.devPara.axis[a].nLead = (int32_t)lead[a];
            config.settings.devPara.axis[a].wPulses = (uint16_t)pulses[a];
        }
        tagSPEEDRULER used = rule;
        const JOB_INFO info = StationJob(4);
        const std::string path = "Q:\\" + job.name + "\\job.structs";
        if (m_convert(&info, nullptr, &config, path.c_str(), &used, nullptr) == 0)
            return {};
        std::ifstream in(m_root / job.name / "job.dat", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_root;
    HMODULE m_library = nullptr;
    QNTransDataProc m_convert = nullptr;
};
