// Registering the path list page with a large document: the manager announces each of its paths, every
// one on an element of its own, so each announcement adds an element item and the path item below it.
// Ten times the paths should take about ten times as long (the page finds an element's item by its id,
// not by walking the root's children). The paths are of the base kind, so that what is measured is the
// page and not the reading of large path objects. One iteration makes the page's window, registers it and
// destroys it again.
#include "basepath.h"
#include "pagelaserpathlist.h"
#include "pathmanager.h"

#include <benchmark/benchmark.h>

namespace {

void EnsureResources() {
    if (winport::FindDialogTemplate(IDD_PAGE_LASERPATHLIST))
        return;
    static HMODULE resource = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
    if (resource)
        AfxSetResourceHandle(resource);
}

void BM_RegisterPathList(benchmark::State& state) {
    EnsureResources();
    const int paths = (int)state.range(0);
    CPathManager manager;
    for (int e = 0; e < paths; e++)
        manager.AddNewPath(new CBasePath(e, 0));
    for (auto _ : state) {
        CPropertySheet sheet("Paths");
        CPageLaserPathList page;
        sheet.AddPage(&page);
        sheet.Create(nullptr, WS_POPUP);
        manager.SetRelListPage(&page);
        manager.SetRelListPage(nullptr);
        sheet.DestroyWindow();
    }
    state.SetComplexityN(paths);
}
BENCHMARK(BM_RegisterPathList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
