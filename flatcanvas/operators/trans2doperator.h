// The rotate, skew and stretch tool that works on the handles of the selection; the frames make it as a
// temporary tool when a view finds such a handle under the cursor.
#pragma once

#include "operator.h"

class FLATCANVAS_API CTrans2DOperator : public COperator {
public:
    // nMode: the handle's kind, as the view reported it.
    CTrans2DOperator(CZoom2DView* pView, UINT nOperator, int nMode);
    int GetMode() const { return m_nMode; }

protected:
    int m_nMode;
};
