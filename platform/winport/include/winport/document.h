// Documents, headless: a document keeps its views and its modified flag. A view added to a document
// knows it through GetDocument; a view that goes leaves its document by itself.
#pragma once

#include "winport/msgmap.h"

#include <vector>

class CView;

class WINPORT_API CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // The views in the order they were added.
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Calls OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);
    // Clears the modified flag; TRUE.
    virtual BOOL OnNewDocument();

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;
};
