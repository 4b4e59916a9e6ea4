// A record collection of ring intersections, with two word tables beside the records. Its record type and
// the code that fills it belong to its users; the contour library only destroys it.
#pragma once

#include "structcollect.h"

class GEOMSHAPE_API CRingInsectCollect : public CStructCollect {
public:
    explicit CRingInsectCollect(int nRecordSize) : CStructCollect(nRecordSize) {}
    ~CRingInsectCollect();

    CWordArray m_FirstWords;  // filled by the collection's users
    CWordArray m_SecondWords; // filled by the collection's users
};
