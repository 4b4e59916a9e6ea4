// The edge-extend path: the 45-degree bevel that follows an element's contours, laid out flat as one
// open profile whose x runs along the contour and whose y is the slanted distance from the contour edge.
// It is shown in the design view only: it writes no controller data, has no parameter dialog and keeps
// nothing in the document (its archive entry is its kind code alone).
#pragma once

#include "basepath.h"
#include "calc3dpath.h"

// Slant factor from the bevel's width to its horizontal depth and from a horizontal distance back to the
// slanted one (the 45-degree bevel's root of two, as the profile has always used it).
inline constexpr double EDGE_EXTEND_SLANT = 1.414;

class TOOLROUTE_API CEdgeExtendPath : public CBasePath {
public:
    CEdgeExtendPath();
    CEdgeExtendPath(int srcEleId, int priority);
    ~CEdgeExtendPath() override;

    // Develops the bevel of the rings; neither the stored element id nor the base's output rectangle
    // changes.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int OutputFile(CFile& file, int flag) override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    int EditPara(CString& name, CPathManager* manager) override;
    CBasePath* CreateNew() override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    // Nothing moves: the profile changes only by a new Calc.
    void MoveEle(double dx, double dy) override;

    void CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits);

    // The development of bevel surfaces into the profile's points (appended): per surface (X, 0), its
    // points at (X + distance along the edge, slanted distance from it), then (X + edge length, 0).
    static void DevelopSurfaces(const CSurfaceParaArray& surfaces, const C3DDPointArray& points,
                                CDPointArray& profile);

    CRingArray& GetResultRings() { return m_ResultRings; }
    double GetBevelWidth() const { return m_dBevelWidth; }

private:
    CRingArray m_ResultRings;    // the developed profile: one ring, or none
    double m_dBevelWidth = 10.0; // mm
};
