// The scriptable user: drivers of modal dialogs, scripted answers of message boxes and common dialogs,
// and the actions a person would take on controls.
#include "winport/scripted_user.h"
#include "winport/dialog.h"
#include "winport/clock.h"
#include "winport/winapp.h"
#include "window_internal.h"

#include <deque>
#include <map>
#include <strings.h>
#include <typeindex>

namespace {

// Scripts are queued ahead of time and each dialog or box takes the front entry of its queue,
// while boxes and commons collect what was shown. The mutex is held only to touch these members,
// never while a driver runs, because a driver may open further dialogs that need it.
struct State {
    std::mutex m;
    std::map<UINT, std::deque<winport::user::DialogDriver>> byTemplate;
    std::map<std::type_index, std::deque<winport::user::DialogDriver>> byClass;
    bool runLoops = false;
    winport::user::DialogDriver unexpected; // for a DoModal without a driver of its own
    std::deque<int> boxAnswers;
    // Independent of boxAnswers: a box takes one entry from each queue that has any.
    std::deque<std::function<void(const std::string&)>> boxDrivers;
    std::vector<winport::user::MessageBoxRecord> boxes;
    std::deque<winport::user::FileDialogAnswer> files;
    std::deque<std::pair<int, COLORREF>> colors;
    std::deque<std::vector<std::pair<int, COLORREF>>> customColorEdits;
    std::deque<std::pair<int, std::string>> folders;
    std::vector<winport::user::CommonDialogRecord> commons;
};

State& S() {
    static auto* s = new State;
    return *s;
}

std::string ClassOf(HWND h) {
    char cls[64];
    ::GetClassName(h, cls, sizeof cls);
    return cls;
}

// The button a message box of this type answers with when nobody chose one.
int DefaultAnswer(UINT type) {
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDOK},         // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDRETRY},   // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
    };
    // MB_YESNO with MB_DEFBUTTON2 is 0x104: row 4, column 1, so IDNO. Unknown types are treated as
    // MB_OK, and a default button that the row lacks falls back to the first one.
    UINT set = type & MB_TYPEMASK;
    if (set > 6)
        set = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    return buttons[set][def > 2 ? 0 : def];
}

} // namespace

namespace winport::user {

// Each driver serves one dialog. Two calls with the same id script its first and second opening,
// in that order.
void OnNextModal(UINT templateId, DialogDriver driver) {
    std::lock_guard<std::mutex> g(S().m);
    S().byTemplate[templateId].push_back(std::move(driver));
}

// RunModal looks for the exact run-time class, so a driver queued for a base class is not used for
// a derived dialog.
void OnNextModalOfClass(const std::type_info& cls, DialogDriver driver) {
    std::lock_guard<std::mutex> g(S().m);
    S().byClass[std::type_index(cls)].push_back(std::move(driver));
}

void SetRunModalLoops(bool run) {
    std::lock_guard<std::mutex> g(S().m);
    S().runLoops = run;
}

// A single slot, not a queue: it stays in force for each dialog without its own driver until it is
// replaced or Reset runs.
void OnUnexpectedModal(DialogDriver driver) {
    std::lock_guard<std::mutex> g(S().m);
    S().unexpected = std::move(driver);
}

// Drops unused scripts as well as records, so nothing queued by one scenario reaches the next.
// Keys held through SetKeyState are not part of this state and stay down.
void Reset() {
    std::lock_guard<std::mutex> g(S().m);
    S().unexpected = nullptr;
    S().byTemplate.clear();
    S().byClass.clear();
    S().runLoops = false;
    S().boxAnswers.clear();
    S().boxDrivers.clear();
    S().boxes.clear();
    S().files.clear();
    S().colors.clear();
    S().customColorEdits.clear();
    S().folders.clear();
    S().commons.clear();
}

// A disabled or destroyed button ignores the click, as it would for a person.
void Click(HWND button) {
    if (!::IsWindow(button) || !::IsWindowEnabled(button))
        return;
    ::SendMessage(button, BM_CLICK, 0, 0);
}

void Click(CWnd* dlg, int id) {
    HWND h = winport::detail::DialogItem(dlg->m_hWnd, id, true);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(winport::detail::Lock());
        // The flag is copied out so that the window lock is not held while messages run the
        // program's handlers. An item of pending kind is settled by the first action on it: a
        // button here, an edit field in Type, a check box in Check.
        pending = winport::detail::Require(h).kindPending;
    }
    if (pending)
        winport::detail::SettleKind(h, "Button");
    if (strcasecmp(ClassOf(h).c_str(), "Button") == 0) {
        Click(h);
    } else if (::IsWindowEnabled(h)) {
        // Something else with a command id (a tool bar item, a static with SS_NOTIFY): its command.
        ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
    }
}

// Acts like a person who enters the field, replaces its whole text and leaves it: the focus goes
// to the control first and back to the dialog at the end. A disabled control is left alone.
void Type(CWnd* dlg, int id, LPCTSTR text) {
    HWND h = winport::detail::DialogItem(dlg->m_hWnd, id, true);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(winport::detail::Lock());
        pending = winport::detail::Require(h).kindPending;
    }
    if (pending)
        winport::detail::SettleKind(h, "Edit");
    if (!::IsWindowEnabled(h))
        return;
    ::SetFocus(h);
    std::string cls = ClassOf(h);
    ::SendMessage(h, WM_SETTEXT, 0, (LPARAM)text);
    // Setting text from code does not count as typing, so the traces of typing are added by hand:
    // the edit-change notification for a combo box, the modified flag for anything else. The flag
    // must come after WM_SETTEXT, which clears it in an edit control.
    if (strcasecmp(cls.c_str(), "ComboBox") == 0)
        winport::detail::NotifyParentCommand(h, CBN_EDITCHANGE);
    else
        ::SendMessage(h, EM_SETMODIFY, TRUE, 0);
    ::SetFocus(dlg->m_hWnd);
}

void Check(CWnd* dlg, int id, int state) {
    HWND h = winport::detail::DialogItem(dlg->m_hWnd, id, true);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(winport::detail::Lock());
        auto& r = winport::detail::Require(h);
        pending = r.kindPending;
        // Set before the kind is settled, so the new button is a check box that changes its own
        // state when clicked. Style bits outside the type mask are kept.
        if (pending)
            r.style = (r.style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
    }
    if (pending)
        winport::detail::SettleKind(h, "Button");
    // Clicks rather than setting the state, so the click handlers run. A three-state box going
    // from 1 to 0 passes through 2 and needs two clicks; the limit ends the loop when the state
    // cannot be reached, as with a disabled box.
    for (int i = 0; i < 3 && ::SendMessage(h, BM_GETCHECK, 0, 0) != state; ++i)
        Click(h);
}

void Select(CWnd* dlg, int id, int index) {
    HWND h = winport::detail::DialogItem(dlg->m_hWnd, id, true);
    if (!::IsWindowEnabled(h))
        return;
    if (strcasecmp(ClassOf(h).c_str(), "ListBox") == 0) {
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)(INT_PTR)index, 0);
        // Selecting by message does not notify the parent, as a person's choice would, so the
        // notifications are sent here and below. The index is widened with its sign, so -1 clears
        // the selection.
        winport::detail::NotifyParentCommand(h, LBN_SELCHANGE);
    } else {
        if (strcasecmp(ClassOf(h).c_str(), "ComboBox") != 0)
            winport::detail::SettleKind(h, "ComboBox");
        ::SendMessage(h, CB_SETCURSEL, (WPARAM)(INT_PTR)index, 0);
        winport::detail::NotifyParentCommand(h, CBN_SELCHANGE);
        winport::detail::NotifyParentCommand(h, CBN_SELENDOK);
    }
}

// The modifiers stay down through both the press and the release, so TranslateAccelerator sees
// them: Ctrl+S is 'S' with VK_CONTROL in the list.
void PressKey(HWND target, UINT vk, std::vector<UINT> modifiers) {
    for (UINT m : modifiers)
        winport::detail::SetKeyDown((int)m, true);
    MSG msg{target, WM_KEYDOWN, vk, 1, GetTickCount(), {0, 0}};
    // A message consumed here, for example by an accelerator, is neither translated nor
    // dispatched, so it produces no character.
    if (!AfxPreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    msg.message = WM_KEYUP;
    // Repeat count 1, with bits 30 and 31 set: the key was down and is now being released.
    msg.lParam = (LPARAM)0xC0000001u;
    if (!AfxPreTranslateMessage(&msg))
        DispatchMessage(&msg);
    for (UINT m : modifiers)
        winport::detail::SetKeyDown((int)m, false);
    // Handles whatever the key press posted; by now the modifiers are up again.
    winport::PumpUntilIdle();
}

void SetKeyState(int vk, bool down) { winport::detail::SetKeyDown(vk, down); }

// The point is in client coordinates of the target. WM_CONTEXTMENU carries screen coordinates,
// hence the conversion for a right click.
void ClickAt(HWND target, POINT pt, bool right) {
    LPARAM lp = MAKELPARAM(pt.x, pt.y);
    ::SendMessage(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, lp);
    ::SendMessage(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lp);
    if (right) {
        POINT screen = pt;
        ::ClientToScreen(target, &screen);
        ::SendMessage(target, WM_CONTEXTMENU, (WPARAM)target, MAKELPARAM(screen.x, screen.y));
    }
}

void AnswerNextMessageBox(int answer) {
    std::lock_guard<std::mutex> g(S().m);
    S().boxAnswers.push_back(answer);
}

void WhileNextMessageBox(std::function<void(const std::string& text)> during) {
    std::lock_guard<std::mutex> g(S().m);
    S().boxDrivers.push_back(std::move(during));
}

// Returns a copy, so the caller can go through it while further boxes are recorded.
std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard<std::mutex> g(S().m);
    return S().boxes;
}

// Clears only the records; queued answers and drivers stay.
void ClearMessageBoxes() {
    std::lock_guard<std::mutex> g(S().m);
    S().boxes.clear();
}

void AnswerNextFileDialog(const FileDialogAnswer& answer) {
    std::lock_guard<std::mutex> g(S().m);
    S().files.push_back(answer);
}

void AnswerNextColorDialog(int result, COLORREF color) {
    std::lock_guard<std::mutex> g(S().m);
    S().colors.emplace_back(result, color);
}

void EditNextCustomColors(const std::vector<std::pair<int, COLORREF>>& edits) {
    std::lock_guard<std::mutex> g(S().m);
    S().customColorEdits.push_back(edits);
}

void AnswerNextFolderDialog(int result, const std::string& folder) {
    std::lock_guard<std::mutex> g(S().m);
    S().folders.emplace_back(result, folder);
}

std::vector<CommonDialogRecord> CommonDialogs() {
    std::lock_guard<std::mutex> g(S().m);
    return S().commons;
}

} // namespace winport::user

namespace winport::detail {

// Runs a modal dialog to its end without a person: by its driver, by a real message loop, or by
// handling pending messages once. A dialog still open after that is closed through its own
// buttons.
void RunModal(CDialog& dlg) {
    winport::user::DialogDriver driver;
    bool runLoop;
    {
        std::lock_guard<std::mutex> g(S().m);
        // The class is tried before the template id, so a class driver wins when both are queued.
        auto byClass = S().byClass.find(std::type_index(typeid(dlg)));
        if (byClass != S().byClass.end() && !byClass->second.empty()) {
            driver = std::move(byClass->second.front());
            byClass->second.pop_front();
        } else if (auto byId = S().byTemplate.find(dlg.GetTemplateId());
                   byId != S().byTemplate.end() && !byId->second.empty()) {
            driver = std::move(byId->second.front());
            byId->second.pop_front();
        } else {
            // Copied, not moved, because the same driver must serve later dialogs too.
            driver = S().unexpected;
        }
        runLoop = S().runLoops;
    }
    if (driver) {
        driver(dlg);
        // The driver may only have posted the message that ends the dialog; pumping lets it arrive
        // before the fallback below.
        if (!dlg.HasEnded() && dlg.m_hWnd)
            winport::PumpUntilIdle();
    } else if (runLoop) {
        while (!dlg.HasEnded() && dlg.m_hWnd) {
            if (!AfxPumpMessage()) {
                // AfxPumpMessage has already taken the quit message off the queue, so without
                // posting it again the outer loop would keep running.
                PostQuitMessage(0); // left for the thread's own loop
                break;
            }
        }
    } else {
        winport::PumpUntilIdle();
    }
    if (dlg.HasEnded() || !dlg.m_hWnd)
        return;
    // Nobody ended it: the default button, then Cancel, then the dialog is ended as cancelled.
    UINT defId = LOWORD(dlg.SendMessage(DM_GETDEFID));
    // If the default is OK and its handler rejects the input, the dialog stays open and gets
    // Cancel next; if that is ignored too, EndDialog closes it. The window is checked before each
    // step because a handler may have destroyed it.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(defId, BN_CLICKED), (LPARAM)DialogItem(dlg.m_hWnd, (int)defId, false));
    if (!dlg.HasEnded() && dlg.m_hWnd)
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!dlg.HasEnded() && dlg.m_hWnd)
        dlg.EndDialog(IDCANCEL);
}

// On false the output is untouched and no answer was scripted. The other Take functions follow the
// same rule.
bool TakeFileAnswer(user::FileDialogAnswer& out) {
    std::lock_guard<std::mutex> g(S().m);
    if (S().files.empty())
        return false;
    out = S().files.front();
    S().files.pop_front();
    return true;
}

bool TakeColorAnswer(int& result, COLORREF& color) {
    std::lock_guard<std::mutex> g(S().m);
    if (S().colors.empty())
        return false;
    std::tie(result, color) = S().colors.front();
    S().colors.pop_front();
    return true;
}

bool TakeCustomColorEdits(std::vector<std::pair<int, COLORREF>>& edits) {
    std::lock_guard<std::mutex> g(S().m);
    if (S().customColorEdits.empty())
        return false;
    edits = S().customColorEdits.front();
    S().customColorEdits.pop_front();
    return true;
}

bool TakeFolderAnswer(int& result, std::string& folder) {
    std::lock_guard<std::mutex> g(S().m);
    if (S().folders.empty())
        return false;
    std::tie(result, folder) = S().folders.front();
    S().folders.pop_front();
    return true;
}

void RecordCommonDialog(const char* kind, const std::string& title, int answer, DWORD flags) {
    std::lock_guard<std::mutex> g(S().m);
    // The 0 after the answer is the slot where RecordColorDialog puts the start colour.
    S().commons.push_back({kind, title, answer, 0, flags, {}, 0, {}});
}

void RecordOpenDialog(const std::string& title, int answer, DWORD flags, const std::string& initialDir,
                      DWORD filterIndex, const std::string& templateName) {
    std::lock_guard<std::mutex> g(S().m);
    S().commons.push_back({"open", title, answer, 0, flags, initialDir, filterIndex, templateName});
}

void RecordColorDialog(COLORREF startColor, DWORD flags, int answer) {
    std::lock_guard<std::mutex> g(S().m);
    S().commons.push_back({"color", "", answer, startColor, flags, {}, 0, {}});
}

} // namespace winport::detail

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
    int answer;
    std::function<void(const std::string&)> during;
    const std::string text = lpText ? lpText : "";
    {
        std::lock_guard<std::mutex> g(S().m);
        // The answer is fixed before the driver runs. With IDYES and IDNO queued and a driver that
        // opens a second box, the outer box returns IDYES and the inner one IDNO.
        if (!S().boxAnswers.empty()) {
            answer = S().boxAnswers.front();
            S().boxAnswers.pop_front();
        } else {
            answer = DefaultAnswer(uType);
        }
        if (!S().boxDrivers.empty()) {
            during = std::move(S().boxDrivers.front());
            S().boxDrivers.pop_front();
        }
        // Recorded when it opens: boxes shown while it is open come after it.
        S().boxes.push_back({text, lpCaption ? lpCaption : "Error", uType, hWnd, answer});
    }
    // Called after the lock is released, since the driver may open another box or read
    // MessageBoxes.
    if (during)
        during(text);
    return answer;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* main = AfxGetMainWnd();
    return MessageBox(main ? main->m_hWnd : nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    prompt.LoadString(nIDPrompt);
    // A help id of -1 means none was given, and the prompt's own id takes its place.
    return AfxMessageBox(prompt, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // The application name is filled in here because the global MessageBox would record a null
    // caption as "Error".
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

BOOL MessageBeep(UINT) { return TRUE; }
