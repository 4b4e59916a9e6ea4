// The messages between the tool-path design view and the pages of its path tree sheet (the path set tree
// and the path list), and the record in which the path set tree hands its chosen templates to the view.
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdint>

class CBasePath;

// To the active design view, from the path set tree: wParam 1 apply templates, 2 part fill, 3 colour
// apply; lParam 0. The view fetches the templates with WM_GETDESIGNTEMPLATES.
inline constexpr UINT WM_PATHAPPLY = WM_USER + 137;
// To the path set tree page: lParam the address of a tagDESIGNTEMPLATES that the page fills; the result is
// the count.
inline constexpr UINT WM_GETDESIGNTEMPLATES = WM_USER + 138;
// To the active design view, from the path list: wParam an element id and lParam 0 (every path of the
// element), or wParam 0 and lParam the path.
inline constexpr UINT WM_PATHLISTDELETE = WM_USER + 143;
// To the active design view, from the path list: wParam 0, lParam the path whose parameters to edit.
inline constexpr UINT WM_PATHLISTCHANGE = WM_USER + 144;

inline constexpr int DESIGN_TEMPLATES_MAX = 16;

// The templates of the selection in the path set tree: the selected template alone, or the first 16
// templates of the selected group in tree order. The paths stay the page's.
struct tagDESIGNTEMPLATES {
    int32_t nCount;                          // templates given, 0 to 16
    CBasePath* pPaths[DESIGN_TEMPLATES_MAX]; // the first nCount hold a template
};
static_assert(sizeof(tagDESIGNTEMPLATES) == (DESIGN_TEMPLATES_MAX + 1) * sizeof(void*));
static_assert(offsetof(tagDESIGNTEMPLATES, pPaths) == sizeof(void*));
