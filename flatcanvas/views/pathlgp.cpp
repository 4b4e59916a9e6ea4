// The path design view's light-guide-plate pattern: the three-page wizard, its settings file kept in the
// user's record folder, and the dot pattern over the page's output rectangle added as one graph element in
// one undo step.
#include "viewpathdesign.h"

#include "edit2ddoc.h"
#include "eleset.h"
#include "graphset.h"
#include "lgppages.h"
#include "lgpset.h"
#include "recfile.h"
#include "recordcollects.h"
#include "savereport.h"
#include "undoredo.h"
#include "winport/savefile.h"

namespace {

constexpr UINT kLgpSheetCaption = 51068;
constexpr int kLgpGraphKind = 14;

} // namespace

void CViewPathDesign::OnLaserLGPDesign() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CPropertySheet sheet(LaserCaption(kLgpSheetCaption), this);
    CPageLightSrc source;
    CPageLightBaseGraph graph;
    CPageLightArrange arrange;
    sheet.AddPage(&source);
    sheet.AddPage(&graph);
    sheet.AddPage(&arrange);
    sheet.SetWizardMode();

    // The settings of the last run; a missing file is made empty and the pages keep their defaults. On
    // Finish the settings replace the file whole: a save that fails keeps the file that was there and says
    // so, and the dots are still made from the settings confirmed.
    CString name = LGPSET_FILE;
    GetUserRecFileName(name);
    if (!name.IsEmpty()) {
        CFile file;
        if (file.Open(name, CFile::modeRead | CFile::typeBinary)) {
            source.LoadPara(file);
            graph.LoadPara(file);
            arrange.LoadPara(file);
        } else if (!PathFileExists(name)) {
            file.Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        }
    }
    // Every Finish stores the settings (the wizard opens with them next time), then lays the pattern over
    // the page's output area; settings that place no dot, or a pattern a limit would cut short, are told
    // and the wizard stays open with them.
    auto store = [&] {
        if (name.IsEmpty())
            return;
        CSaveFile file;
        try {
            if (!file.Open(name))
                AfxThrowFileException(CFileException::accessDenied, -1, name);
            source.SavePara(file);
            graph.SavePara(file);
            arrange.SavePara(file);
            file.Close();
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            ReportSaveFailed(name);
        }
    };
    CRingArray rings;
    CDRect page = GetPageOutRect();
    const LgpFinishCheck check = [&] {
        store();
        tahLGPSET settings;
        source.GetLastData(settings);
        graph.GetLastData(settings);
        arrange.GetLastData(settings);
        rings.RemoveAll();
        const tagLGPLAID laid = GetLastLGPRing(rings, settings, page);
        if (laid.Whole())
            return true;
        AfxMessageBox(LGPLaidMessage(laid), MB_OK | MB_ICONWARNING);
        return false;
    };
    source.m_finishCheck = graph.m_finishCheck = arrange.m_finishCheck = check;
    if (sheet.DoModal() != ID_WIZFINISH || rings.GetRingNumbers() < 1)
        return;

    doc->SetModifiedFlag(TRUE);
    CDPoint origin = m_DrawOutput.GetClientOrg();
    doc->m_UndoRedo.StartANewUndo(origin, m_DrawOutput.GetShowScale());
    CEleSet& set = doc->m_EleSet;
    const int current = GetCurrPage();
    CDRect box = rings.GetOutRect();
    tagELEATTRIBUTE attr{};
    const int index = set.GetGraphSet()->AddRingArray(current, rings, box, &attr, 1, kLgpGraphKind);
    const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, current, 0);
    if (id >= 0)
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, current);
    doc->m_UndoRedo.EndANewUndo();
    Invalidate();
}
