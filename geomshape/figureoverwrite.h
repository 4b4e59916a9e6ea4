// Figure records appended into blocks taken without clearing them first. While an object of this class lives,
// the page regions a figure collection takes on this thread are handed out with their old bytes (see
// winport/keptpages.h); every record appended meanwhile must be written whole before anything reads it.
// When it ends, the records appended since it began are reported written, so that what lies beyond them in
// those blocks is cleared.
#pragma once

#include "figure.h"
#include "structcollect.h"
#include "winport/keptpages.h"

#include <algorithm>
#include <cstddef>

namespace geomshape_detail {

class FigureBlocksOverwritten {
public:
    explicit FigureBlocksOverwritten(CStructCollect& figures)
        : m_figures(figures), m_first(figures.GetSizes()) {}
    ~FigureBlocksOverwritten() {
        const int end = m_figures.GetSizes();
        for (int i = m_first; i < end;) {
            int run = 0;
            const void* at = m_figures.GetRunAt(i, run);
            run = std::min(run, end - i);
            m_scope.Written(at, (size_t)run * sizeof(tagFIGURE));
            i += run;
        }
    }
    FigureBlocksOverwritten(const FigureBlocksOverwritten&) = delete;
    FigureBlocksOverwritten& operator=(const FigureBlocksOverwritten&) = delete;

private:
    CStructCollect& m_figures;
    const int m_first;
    winport::PageOverwrite m_scope;
};

} // namespace geomshape_detail
