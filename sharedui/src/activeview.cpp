// The active view of the main window, and the switch of the input language.
#include "shareduibase.h"

#include <vector>

// Finds the main window's active view, falling back from the frame's own view to the first pane of
// the active MDI child, and switches the keyboard to an installed layout of a given language.
CView* MorGetActiveView() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    if (!frame)
        return nullptr;
    if (CView* view = frame->GetActiveView())
        return view;
    auto* mdiFrame = DYNAMIC_DOWNCAST(CMDIFrameWnd, frame);
    CMDIChildWnd* child = mdiFrame ? mdiFrame->MDIGetActive() : nullptr;
    if (!child)
        return nullptr;
    HWND pane = ::GetDlgItem(child->m_hWnd, AFX_IDW_PANE_FIRST);
    return pane ? DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(pane)) : nullptr;
}

void ActiveKeyboard(int language) {
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0)
        return;
    std::vector<HKL> layouts(count);
    // The second call may fill fewer entries than the first counted; the resize drops the unfilled
    // null handles.
    layouts.resize(GetKeyboardLayoutList(count, layouts.data()));
    // The low byte carries the primary language: layout 0x04090409 gives 0x09, English.
    const auto lowByte = [](HKL layout) { return (int)(reinterpret_cast<UINT_PTR>(layout) & 0xFF); };
    for (HKL layout : layouts) {
        if (lowByte(layout) != language)
            continue;
        if (lowByte(GetKeyboardLayout(0)) != language)
            ActivateKeyboardLayout(layout, KLF_REORDER);
        return;
    }
}
