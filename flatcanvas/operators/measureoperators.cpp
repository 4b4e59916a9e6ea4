#include "measureoperators.h"
#include "decimalword.h"
#include "dlggridfill.h"
#include "figuregeom.h"
#include "flatcanvasmodule.h"
#include "previewpen.h"
#include "realequal.h"
#include "syspara.h"
#include "zoom2dview.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kRadToDeg = 57.29577957855229;
constexpr double kTwoPi = 6.2831853;

tagLENGTHUNIT ReadLengthUnit() {
    tagLENGTHUNIT unit{};
    CString file;
    const bool read = GetSystemParaFileName(file) && ReadSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit);
    MendLengthUnit(unit, read, SYSPARA_LENGTH_UNIT_BLOCK);
    return unit;
}

// The label as text (it may fill its 16 bytes without a terminator) with "%" doubled, so that the second
// formatting shows it as typed.
CString EscapedLabel(const tagLENGTHUNIT& unit) {
    CString out;
    for (size_t i = 0; i < sizeof unit.szLabel && unit.szLabel[i]; ++i) {
        if (unit.szLabel[i] == '%')
            out += '%';
        out += unit.szLabel[i];
    }
    return out;
}

CString LoadTemplate(UINT id) {
    char text[512] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return text;
}

// Replaces each conversion of a template in turn: "%d" by the next decimal count or "%s" by the label,
// "%%" becomes "%" as in the first formatting. Only the conversions the pattern lists are taken; anything
// else is copied, so a template can never read an argument that is not there.
CString FillUnitArgs(const CString& tmpl, const char* pattern, int decimals, const CString& label) {
    CString out;
    const char* p = tmpl;
    while (*p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            p += 2;
        } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 's') && *pattern) {
            if (*pattern == 'n') {
                CString n;
                n.Format("%d", decimals);
                out += n;
            } else {
                out += label;
            }
            ++pattern;
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}

// The second pass: each "%.Nf" takes the next value, "%%" becomes "%".
CString FillValues(const CString& format, const double* values, int count) {
    CString out;
    const char* p = format;
    int next = 0;
    while (*p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        if (p[0] == '%' && p[1] == '.') {
            const char* q = p + 2;
            int decimals = 0;
            while (*q >= '0' && *q <= '9')
                decimals = decimals * 10 + (*q++ - '0');
            if (*q == 'f' && next < count) {
                CString v;
                v.Format("%.*f", decimals > LENGTHUNIT_MAX_DECIMALS ? LENGTHUNIT_MAX_DECIMALS : decimals,
                         values[next++]);
                out += v;
                p = q + 1;
                continue;
            }
        }
        out += *p++;
    }
    return out;
}

void ShowInMessagePane(const CString& text) {
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()))
        frame->SetMessageText(text);
}

} // namespace

tagGRIDFILLPARA MakeGridFillPara(int mode, int color, int angle, float spacing, int regionOnly,
                                 float lineWidth) {
    tagGRIDFILLPARA para{};
    para.nMode = mode;
    para.nColor = color;
    double a = angle;
    while (a < 0)
        a += 360.0;
    while (a > 360.00001)
        a -= 360.0;
    para.dAngle = a;
    para.dSpacing = DecimalValue(spacing); // the spacing typed: it counts the lines
    if (para.dSpacing < 0.001 || !std::isfinite(para.dSpacing))
        para.dSpacing = 0.001;
    para.nRegionOnly = regionOnly;
    para.dLineWidth = DecimalValue(lineWidth);
    // A third of the spacing at most, on the decimals: a 0.1 mm line fits a 0.3 mm spacing.
    if (!(DecimalMultiple(para.dLineWidth, 3) <= para.dSpacing))
        para.dLineWidth = para.dSpacing * 0.3333333333333333;
    return para;
}

// ---- CLengthMessureOperator

CLengthMessureOperator::CLengthMessureOperator() : m_unit(ReadLengthUnit()) {}
CLengthMessureOperator::CLengthMessureOperator(const CString& name)
    : CLineOperator(name), m_unit(ReadLengthUnit()) {}
CLengthMessureOperator::CLengthMessureOperator(CZoom2DView* pView, UINT nOperator)
    : CLineOperator(pView, nOperator), m_unit(ReadLengthUnit()) {}
CLengthMessureOperator::CLengthMessureOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : CLineOperator(pView, nOperator, name), m_unit(ReadLengthUnit()) {}

void CLengthMessureOperator::ShowMeasure(UINT id, const char* pattern, const double* values,
                                         int count) const {
    const CString format = FillUnitArgs(LoadTemplate(id), pattern, m_unit.nDecimals, EscapedLabel(m_unit));
    ShowInMessagePane(FillValues(format, values, count));
}

void CLengthMessureOperator::ShowLength() {
    const CDPoint d = m_EndPt - m_StartPt;
    const double values[] = {std::hypot(d.x, d.y) / m_unit.dFactor, 360.0 - d.GetAngle() * kRadToDeg};
    ShowMeasure(IDS_MEASURE_LENGTH, "nun", values, 2);
}

void CLengthMessureOperator::SaveMoveData(CDPoint point) {
    m_EndPt = point;
    ShowLength();
}

void CLengthMessureOperator::SaveUpData(CDPoint point) {
    CLengthMessureOperator::SaveMoveData(point);
}

void CLengthMessureOperator::GetLastResult(CRingArray&, int& kind) {
    kind = 0;
}

// ---- CBorderMessureOperator

CBorderMessureOperator::CBorderMessureOperator() : CLengthMessureOperator(CString("BORDERMESSURECURSOR")) {}
CBorderMessureOperator::CBorderMessureOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("BORDERMESSURECURSOR")) {}

void CBorderMessureOperator::SaveMoveData(CDPoint point) {
    m_EndPt = point;
    const CDPoint d = m_EndPt - m_StartPt;
    const double f = m_unit.dFactor;
    const double values[] = {std::fabs(d.x) / f, std::fabs(d.y) / f, std::hypot(d.x, d.y) / f};
    ShowMeasure(IDS_MEASURE_BORDER, "nununu", values, 3);
}

void CBorderMessureOperator::SaveUpData(CDPoint point) {
    CBorderMessureOperator::SaveMoveData(point);
}

void CBorderMessureOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    const CDPoint a = m_StartPt, c = m_EndPt;
    const CDPoint b(a.x, c.y), d(c.x, a.y);
    out->DrawLine(pDC, clip, a, c);
    out->DrawLine(pDC, clip, b, d);
    out->DrawLine(pDC, clip, a, b);
    out->DrawLine(pDC, clip, b, c);
    out->DrawLine(pDC, clip, c, d);
    out->DrawLine(pDC, clip, d, a);
}

// ---- CAngleMessureOperator

CAngleMessureOperator::CAngleMessureOperator() : CLengthMessureOperator(CString("ANGLEMESSURECURSOR")) {}
CAngleMessureOperator::CAngleMessureOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("ANGLEMESSURECURSOR")) {}

void CAngleMessureOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_StartPt = m_EndPt = m_ThirdPt = point;
}

void CAngleMessureOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        m_EndPt = m_ThirdPt = point;
        return;
    }
    m_ThirdPt = point;
    const double a1 = (m_EndPt - m_StartPt).GetAngle();
    const double a2 = (m_ThirdPt - m_StartPt).GetAngle();
    double r = a2 - a1;
    if (r < -0.00001)
        r += kTwoPi;
    else if (r > kTwoPi)
        r -= kTwoPi;
    const double values[] = {r * kRadToDeg};
    ShowMeasure(IDS_MEASURE_ANGLE, "n", values, 1);
}

void CAngleMessureOperator::SaveUpData(CDPoint point) {
    CAngleMessureOperator::SaveMoveData(point);
}

void CAngleMessureOperator::EndTrack() {
    COperator::EndTrack();
    if (++m_nStep > 1)
        EndOperator(1);
}

int CAngleMessureOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    if (m_nStep > 0 && ++m_nStep > 1)
        EndOperator(1);
    return 1;
}

void CAngleMessureOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    out->DrawLine(pDC, clip, m_StartPt, m_EndPt);
    if (!ExactlyEqual(m_ThirdPt.x, m_EndPt.x) || !ExactlyEqual(m_ThirdPt.y, m_EndPt.y))
        out->DrawLine(pDC, clip, m_StartPt, m_ThirdPt);
}

// ---- CPerimeterMessureOperator, CAreaMessureOperator

CPerimeterMessureOperator::CPerimeterMessureOperator() = default;
CPerimeterMessureOperator::CPerimeterMessureOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator) {}

void CPerimeterMessureOperator::SaveMoveData(CDPoint) {}
void CPerimeterMessureOperator::OnDraw(CDC*) {}

void CPerimeterMessureOperator::SaveUpData(CDPoint point) {
    if (!m_pView)
        return;
    CRingArray rings;
    if (m_pView->GetNearEleGraph(point, rings) < 0)
        return;
    double sum = 0;
    CFigureArray figs;
    for (int i = 0; i < rings.GetRingNumbers(); ++i) {
        rings.GetRing(figs, i);
        sum += GetLineLength(figs);
    }
    const double values[] = {sum / m_unit.dFactor};
    ShowMeasure(IDS_MEASURE_PERIMETER, "nu", values, 1);
}

CAreaMessureOperator::CAreaMessureOperator() : CLengthMessureOperator(CString("AREADMESSURECURSOR")) {}
CAreaMessureOperator::CAreaMessureOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("AREADMESSURECURSOR")) {}

void CAreaMessureOperator::SaveMoveData(CDPoint) {}
void CAreaMessureOperator::OnDraw(CDC*) {}

void CAreaMessureOperator::SaveUpData(CDPoint point) {
    if (!m_pView)
        return;
    CRingArray rings;
    if (m_pView->GetNearEleGraph(point, rings) < 0)
        return;
    const double values[] = {rings.CalcArea() / m_unit.dFactor / m_unit.dFactor};
    ShowMeasure(IDS_MEASURE_AREA, "nu", values, 1);
}

// ---- the click tools of the path design view

CPartFillOperator::CPartFillOperator(int nFillMode, int nFillValue)
    : CLengthMessureOperator(CString("PARTFILL")), m_nFillMode(nFillMode), m_nFillValue(nFillValue) {}
CPartFillOperator::CPartFillOperator(int nFillMode, int nFillValue, CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("PARTFILL")), m_nFillMode(nFillMode),
      m_nFillValue(nFillValue) {}

void CPartFillOperator::SaveUpData(CDPoint point) {
    if (!m_pView || !m_pView->m_hWnd)
        return;
    const WPARAM wParam =
        ((WPARAM)((uint32_t)m_nFillValue & 0xFFFF) << 16) | ((uint32_t)m_nFillMode & 0xFFFF);
    m_pView->SendMessage(WM_PARTFILL, wParam, (LPARAM)&point);
}

CFillGridOperator::CFillGridOperator() : CLengthMessureOperator(CString("FILLGRID")) {}
CFillGridOperator::CFillGridOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("FILLGRID")) {}

int CFillGridOperator::SetInitParas() {
    CDlgGridFill dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_gridPara = MakeGridFillPara(dlg.m_nKind, dlg.m_nColor, dlg.m_nAngle, dlg.m_fSpacing, dlg.m_nRegion,
                                  dlg.m_fLineWidth);
    return 1;
}

void CFillGridOperator::SaveUpData(CDPoint point) {
    if (!m_pView || !m_pView->m_hWnd)
        return;
    m_pView->SendMessage(WM_GRIDFILL, (WPARAM)&m_gridPara, (LPARAM)&point);
}

CChangeLaserCutFlagOperator::CChangeLaserCutFlagOperator() : CLengthMessureOperator(CString("PARTFILL")) {}
CChangeLaserCutFlagOperator::CChangeLaserCutFlagOperator(CZoom2DView* pView, UINT nOperator)
    : CLengthMessureOperator(pView, nOperator, CString("PARTFILL")) {}

void CChangeLaserCutFlagOperator::SaveUpData(CDPoint point) {
    if (!m_pView || !m_pView->m_hWnd)
        return;
    m_pView->SendMessage(WM_CHANGELASERCUTFLAG, 0, (LPARAM)&point);
}
