// Documents, headless: a document keeps its views and its modified flag. A view added to a document
// knows it through GetDocument; a view that goes leaves its document by itself.
//
// Files: OnOpenDocument empties the document (DeleteContents) and loads it through a CArchive over the
// file; OnSaveDocument stores it into a new file beside the target that replaces the target only when the
// whole document was written, so a failed save leaves the old file as it was. A file or archive exception
// (or any class-library exception) fails the open or the save: the document is emptied after a failed
// load, and ReportSaveLoadException shows a message box naming the file and the cause.
#pragma once

#include "winport/archive.h"
#include "winport/collections.h"
#include "winport/msgmap.h"

#include <vector>

class CView;
class CDocTemplate;

// Prompts of the document's failures; %1 is the file's path.
#define AFX_IDP_INVALID_FILENAME 0xF100
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102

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
    // Empties the document (DeleteContents), forgets its path, clears the modified flag; TRUE.
    virtual BOOL OnNewDocument();

    // The template that made the document, or null.
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    CDocTemplate* m_pDocTemplate = nullptr;

    // ---- views, in the class library's iteration form
    POSITION GetFirstViewPosition() const;
    // The view at pos; pos moves to the next one (null after the last).
    CView* GetNextView(POSITION& pos) const;

    // ---- files
    // Empties the document before it is loaded or made new; nothing in the base.
    virtual void DeleteContents();
    // Loads the document from the file (an empty file loads nothing); FALSE, reported, on failure.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Stores the document into the file; FALSE, reported, on failure (the old file kept).
    [[nodiscard]] virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Shows the failure of a load or save: the prompt nIDPDefault for the path, then what the exception
    // says. A CUserException was reported by whoever threw it and shows nothing.
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and makes its file name the title.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);

protected:
    DECLARE_MESSAGE_MAP()

    CString m_strPathName;
    CString m_strTitle;

private:
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;
};
