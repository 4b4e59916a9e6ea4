// The rulers and scroll bars around a 2D view, as both the ruler frame and the view with rulers keep
// them: scroll ranges and positions from the view's extent, the rulers' origins and direction switches,
// the cursor marks, and the steps of the scroll codes.
//
// Scroll ranges: the horizontal range counts the total width in thirtieths of the visible width, the
// vertical one the total height in twentieths of the visible height, both truncated and held to
// 0..RULER_SCROLL_MAX; an extent of 0 or a result that is not finite gives range 0 and position 0. The
// position is the visible rectangle's page coordinate scaled into the range, the vertical one counted
// from the bottom when the Y direction is up (0).
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "rulerwnd.h"
#include "winport.h"

inline constexpr int RULER_SCROLL_MAX = 20000;

// The ruler direction switches (horizontal, vertical) of a user coordinate type (0 to 3).
struct RulerDirections {
    int horz;
    int vert;
};
FLATCANVAS_API RulerDirections RulerDirectionsOf(int userCorType);

// The scroll range for an extent shown in parts of the visible size.
FLATCANVAS_API int RulerScrollMax(double total, double visiblePart);
// Sets the bars that exist.
FLATCANVAS_API void SetRulerScrollBars(CScrollBar& horz, CScrollBar& vert, CDSize total, CDRect visible,
                                       int yDirection);
// Sets the rulers that exist; a scale below 0.00001 or not finite counts as 1.
FLATCANVAS_API void SetRulerOrigins(CRulerWnd& horz, CRulerWnd& vert, double scale, CDPoint origin,
                                    int userCorType);
FLATCANVAS_API void SetRulerCurPos(CRulerWnd& horz, CRulerWnd& vert, double x, double y);
// Moves a bar by a scroll code (line 1, page 10, thumb, ends) and holds it in its range. True at the end of
// a scroll, with the bar's position and the range's top for the view.
FLATCANVAS_API bool StepScrollBar(CScrollBar& bar, UINT code, UINT thumb, int& pos, int& high);
