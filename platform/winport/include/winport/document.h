// Documents, headless: a document keeps its views and its modified flag. A view added to a document
// knows it through GetDocument; a view that goes leaves its document by itself.
#pragma once

#include "winport/cstring.h"
#include "winport/msgmap.h"

#include <vector>

class CView;
class CDocTemplate;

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
    // Reads the file through Serialize with a loading archive; FALSE (with the contents emptied) when it
    // cannot be opened or read.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Empties the document before it is read again or goes; nothing here.
    virtual void DeleteContents();

    // The file the document was read from, and its title (the file's name without its folder).
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetTitle() const { return m_strTitle; }
    // The template that made the document, or null.
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;
    CString m_strPathName, m_strTitle;
};
