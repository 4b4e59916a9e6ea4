// The define-position tools: they place a new element whose content is already known (a picture, a
// table, a library symbol) where the user shows it. While the button is held the element's outline
// follows the pointer; the release asks the view to make the element with its left-top corner at the
// last pointer position (SetNewElePos, one undo step) and disarms the tool. The host arms the plain and
// the symbol tool with SetInitData; the table tool arms itself with the table dialog.
#pragma once

#include "edit2dview.h"
#include "shapeoperators.h"

#include <cstdint>

class FLATCANVAS_API CDefPosOperator : public CLineOperator {
public:
    CDefPosOperator();
    explicit CDefPosOperator(const CString& name);
    CDefPosOperator(CZoom2DView* pView, UINT nOperator);
    CDefPosOperator(CZoom2DView* pView, UINT nOperator, const CString& name);

    int SetInitParas() override;
    // The position dialog: the end point as typed; an armed tool places its element there.
    void SetParas() override;
    int NeedStopCurrOper() override { return 0; }
    int ProcessDeleteKey() override { return 0; }
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    int CanBeUndo() override { return 0; }
    int CanBeRedo() override { return 0; }
    void OnDraw(CDC* pDC) override;
    int CanbeChangeView() override { return 1; }
    void EndOperator(int how) override;

    // The outline (its left-top corner is the placement corner), the kind handed to SetNewElePos (1
    // picture, 2 table, 3 symbol) and the record that describes the element; arms the tool.
    virtual void SetInitData(CDRect rect, int kind, LONG_PTR data);

    int IsArmed() const { return m_armed; }
    const CDRect& GetEleRect() const { return m_eleRect; }
    int GetEleKind() const { return m_eleKind; }
    LONG_PTR GetEleData() const { return m_eleData; }

protected:
    void Place();

    CDRect m_eleRect;
    int32_t m_eleKind = 0;
    LONG_PTR m_eleData = 0;
    int32_t m_armed = 0;
};

class FLATCANVAS_API CDefPosTableOperator : public CDefPosOperator {
public:
    CDefPosTableOperator();
    CDefPosTableOperator(CZoom2DView* pView, UINT nOperator);
    // The table dialog: 1 and armed when it is confirmed, 0 when it is cancelled.
    int SetInitParas() override;
    // The outline and record of a table (a line width below 0.00001 counts as 0); arms the tool.
    void SetTable(int rows, int cols, float rowHeight, float colWidth, float lineWidth);
    const tagNEWTABLEPARA& GetTablePara() const { return m_tablePara; }

protected:
    tagNEWTABLEPARA m_tablePara{};
};

inline constexpr int DEFPOS_SYMBOL_RECORD_SIZE = 140;

class FLATCANVAS_API CDefPosNewSymbolOperator : public CDefPosOperator {
public:
    CDefPosNewSymbolOperator();
    CDefPosNewSymbolOperator(CZoom2DView* pView, UINT nOperator);
    int SetInitParas() override { return 0; }
    // Keeps a copy of the host's 140-byte symbol record (data is its address), so the host's record need
    // not outlive the call. Without a record the tool stays unarmed.
    void SetInitData(CDRect rect, int kind, LONG_PTR data) override;
    const unsigned char* GetSymbolRecord() const { return m_symbolRecord; }

protected:
    alignas(4) unsigned char m_symbolRecord[DEFPOS_SYMBOL_RECORD_SIZE] = {};
};
