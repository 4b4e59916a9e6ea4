/*
 * Paints nothing: the result only tells whether the icon handle maps to a nonzero resource id.
 */
#include "winport/icondraw.h"
#include "winport/resources.h"

BOOL DrawIcon(HDC hDC, int, int, HICON hIcon) {
    return hDC && hIcon && winport::ResourceIdOf(hIcon) != 0;
}
