// A test's fake clock moved on while the test waits for peers that answer in real time (a controller on
// loopback, the program's own threads): it runs no faster than real time, so a time-out measured on the
// fake clock never runs out before the same span of real time has passed, as in the field, however slowly
// a loaded machine delivers the answers.
#pragma once

#include "winport.h"

#include <chrono>

namespace qdtest {

class ClockPace {
public:
    explicit ClockPace(winport::FakeClock& clock) : m_clock(clock), m_start(std::chrono::steady_clock::now()) {}

    // Moves the clock stepMs on once the real time since the pace began has caught up with it; returns
    // whether it moved.
    bool Step(DWORD stepMs) {
        const auto real = std::chrono::steady_clock::now() - m_start;
        if (std::chrono::milliseconds(m_moved + stepMs) > real)
            return false;
        m_clock.Advance(stepMs);
        m_moved += stepMs;
        return true;
    }

private:
    winport::FakeClock& m_clock;
    std::chrono::steady_clock::time_point m_start;
    unsigned long long m_moved = 0; // ms
};

} // namespace qdtest
