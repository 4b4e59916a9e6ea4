// Tool dialog records: every tool dialog remembers the values of its last confirmation as one record in
// the dialog-parameter file, under its template id, so that it opens the next time with them.
//
// A record is a packed struct of little-endian fields without gaps: int32 counts, flags and choices,
// float32 lengths (millimetres) and numbers, and texts in DLGPARA_TEXT_SIZE-byte fields (the text, a zero
// byte, zeros to the end; a longer text is cut at a character boundary). The ingestor library decides
// where a record's slot lies; the file is the one GetDlgParaFileName names for an empty name, created as
// zero bytes on first use.
//
// The life of a tool dialog: the constructor sets the defaults and loads the record (LoadDlgPara; the
// defaults stay when the file cannot be opened or the record was never stored); the opener may change the
// members and runs DoModal; OnOK exchanges the values and ends the dialog, and only a dialog that ended
// with IDOK stores its record (SaveDlgPara). Cancel and destruction store nothing.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

#include <cstdint>

namespace flatcanvas {

inline constexpr int DLGPARA_TEXT_SIZE = 128;

// Reads the record of id into record (size bytes). FALSE, record untouched, when the file cannot be opened
// or no record of the id was stored before.
FLATCANVAS_API BOOL ReadDlgParaRecord(WORD id, void* record, WORD size);
// Writes the record of id (size bytes) into its slot. FALSE when the file cannot be opened or written.
FLATCANVAS_API BOOL WriteDlgParaRecord(WORD id, const void* record, WORD size);

// A text into its field, cut at a character boundary to DLGPARA_TEXT_SIZE - 1 bytes and zero-filled.
FLATCANVAS_API void TextToField(char (&field)[DLGPARA_TEXT_SIZE], const CString& text);
// The field's text up to its first zero byte (all of it when there is none).
FLATCANVAS_API CString FieldToText(const char (&field)[DLGPARA_TEXT_SIZE]);

// The standard OK processing (exchange; IDOK when it succeeded); TRUE when the dialog thereby ended with
// IDOK, which is when a tool dialog stores its record.
FLATCANVAS_API BOOL EndOkExchange(CDialog& dlg);
// Whether the dialog has ended with IDOK.
FLATCANVAS_API BOOL EndedWithOk(const CDialog& dlg);

// The step of a spin that steps an integer edit: takes the values from the controls, value -= iDelta,
// a value below lowerBound (when given) becomes it, shows the values again. The notification's result is
// 0. When the values cannot be taken (the exchange failed and said so) nothing is stepped; FALSE then.
FLATCANVAS_API BOOL StepIntSpin(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, int& value,
                                const int* lowerBound);

// Geometry of a control for the sketches, in the dialog's client coordinates.
FLATCANVAS_API CRect ControlRect(const CWnd& dlg, int id);
// The point a note points at: the control's left edge at its vertical middle.
FLATCANVAS_API CPoint LabelPoint(const CWnd& dlg, int id);

// Selects a pen of 1 pixel and no fill into a DC for as long as it lives.
class SketchPen {
public:
    SketchPen(CDC* pDC, int style, COLORREF color) : m_dc(pDC), m_pen(style, 1, color) {
        m_oldPen = pDC->SelectObject(&m_pen);
        m_oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    }
    ~SketchPen() {
        m_dc->SelectObject(m_oldBrush);
        m_dc->SelectObject(m_oldPen);
    }
    SketchPen(const SketchPen&) = delete;
    SketchPen& operator=(const SketchPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_oldPen;
    CGdiObject* m_oldBrush;
};

// Picture buttons (owner-drawn): a three-dimensional frame around the item, sunken (dark grey top left,
// light grey bottom right) for the button of the current choice and raised for the others.
FLATCANVAS_API void DrawPictureFrame(CDC* pDC, const CRect& item, BOOL current);
// A dotted black rectangle 2 pixels inside the item when the item has the focus.
FLATCANVAS_API void DrawPictureFocus(CDC* pDC, const CRect& item, UINT itemState);

} // namespace flatcanvas
