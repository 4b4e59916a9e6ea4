// The scriptable user: what stands in for the person at the screen.
//
// Modal dialogs: a test installs a driver for the next DoModal of a dialog class or of a template id. The
// driver runs after OnInitDialog, with the dialog on the screen; it acts through the actions below (or any
// call on the dialog) and may pump messages. A dialog the driver did not end ends with its default button.
// Message boxes record what they showed and return the next scripted answer, else their default button;
// a test may run something while one is open.
// Common dialogs (file, colour, folder) return scripted results, else Cancel. Nothing ever waits for a
// person.
#pragma once

#include "winport/dialog.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace winport::user {

using DialogDriver = std::function<void(CDialog&)>;

// Drivers are used once, in the order they were installed for their key.
WINPORT_API void OnNextModal(UINT templateId, DialogDriver driver);
WINPORT_API void OnNextModalOfClass(const std::type_info& cls, DialogDriver driver);
template <class T> void OnNextModal(std::function<void(T&)> driver) {
    OnNextModalOfClass(typeid(T), [driver](CDialog& d) { driver(static_cast<T&>(d)); });
}
// The driver of every DoModal that has none of its own (a scripted run that ends on what it did not
// expect); an empty driver removes it.
WINPORT_API void OnUnexpectedModal(DialogDriver driver);
// An undriven DoModal pumps messages until EndDialog instead of ending with its default button.
WINPORT_API void SetRunModalLoops(bool run);
// Forgets drivers, answers and records.
WINPORT_API void Reset();

// ---- acting on controls (by the dialog and control id, or by the control's window)
// Clicks a button: an automatic check box toggles, a radio button is checked, BN_CLICKED is sent.
WINPORT_API void Click(CWnd* dlg, int id);
WINPORT_API void Click(HWND button);
// Types a text into an edit box or combo box: focus, the new text (EN_CHANGE / CBN_EDITCHANGE), focus away.
WINPORT_API void Type(CWnd* dlg, int id, LPCTSTR text);
// Sets a check box or radio button to a state by clicking it as often as needed.
WINPORT_API void Check(CWnd* dlg, int id, int state = BST_CHECKED);
// Picks an item of a combo box or list box as a user would (CBN_SELCHANGE / LBN_SELCHANGE follow).
WINPORT_API void Select(CWnd* dlg, int id, int index);
// Presses a key on the window: WM_KEYDOWN through the pre-translation path and dispatch, then WM_KEYUP.
// Modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) are held down while it is pressed.
WINPORT_API void PressKey(HWND target, UINT vk, std::vector<UINT> modifiers = {});
// Holds a key down (or lets it go) for GetKeyState, as a user holding Shift or Ctrl.
WINPORT_API void SetKeyState(int vk, bool down);
// A mouse click (button down, up) at a client point of the window.
WINPORT_API void ClickAt(HWND target, POINT pt, bool right = false);

// ---- message boxes
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type;     // MB_* buttons, icon and default button
    HWND owner;
    int answer;    // what the box returned
};
WINPORT_API void AnswerNextMessageBox(int answer);
// While the next message box is on the screen, before it returns its answer (the next scripted one,
// taken when it opens), `during` runs with the box's text: it may pump messages, as the box's own modal
// loop lets the timers and posted messages of the program in. Used once, in the order installed.
WINPORT_API void WhileNextMessageBox(std::function<void(const std::string& text)> during);
WINPORT_API std::vector<MessageBoxRecord> MessageBoxes();
WINPORT_API void ClearMessageBoxes();

// ---- common dialogs
struct FileDialogAnswer {
    int result = IDOK;
    std::vector<std::string> paths; // full paths; several for a multiple selection
    int filterIndex = 0;            // 1-based as in the dialog; 0 keeps the caller's
    // Files the user selects one after another before the answer (GetOpenFileName with a hook: one
    // CDN_SELCHANGE each), and what the test looks at after each, with the hook's dialog on the screen.
    std::vector<std::string> selections{};
    std::function<void(HWND hookDialog, const std::string& selected)> afterSelection{};
};
WINPORT_API void AnswerNextFileDialog(const FileDialogAnswer& answer);
WINPORT_API void AnswerNextColorDialog(int result, COLORREF color);
WINPORT_API void AnswerNextFolderDialog(int result, const std::string& folder);
// What the user does to the custom colours of the next colour dialog that ends with IDOK: each pair sets
// custom colour `first` (0 to 15) to `second`.
WINPORT_API void EditNextCustomColors(const std::vector<std::pair<int, COLORREF>>& edits);

struct CommonDialogRecord {
    std::string kind;  // "open", "save", "color", "folder"
    std::string title; // title or filter text shown
    int answer;
    COLORREF startColor = 0; // "color": the colour the dialog started at
    DWORD flags = 0;         // its CC_*, OFN_* or BIF_* flags
    // GetOpenFileName: the folder and filter index it started with, and its hook dialog's template name.
    std::string initialDir;
    DWORD filterIndex = 0;
    std::string templateName;
};
WINPORT_API std::vector<CommonDialogRecord> CommonDialogs();

} // namespace winport::user

namespace winport::detail {
// Used by the dialogs: runs the user's part of a modal dialog (driver, default ending or modal loop).
WINPORT_API void RunModal(CDialog& dlg);
// Pops a scripted answer for a common dialog; false when none was scripted.
WINPORT_API bool TakeFileAnswer(user::FileDialogAnswer& out);
WINPORT_API bool TakeColorAnswer(int& result, COLORREF& color);
WINPORT_API bool TakeFolderAnswer(int& result, std::string& folder);
WINPORT_API bool TakeCustomColorEdits(std::vector<std::pair<int, COLORREF>>& edits);
WINPORT_API void RecordCommonDialog(const char* kind, const std::string& title, int answer, DWORD flags = 0);
WINPORT_API void RecordColorDialog(COLORREF startColor, DWORD flags, int answer);
WINPORT_API void RecordOpenDialog(const std::string& title, int answer, DWORD flags, const std::string& initialDir,
                                  DWORD filterIndex, const std::string& templateName);
} // namespace winport::detail

// Message boxes: recorded and answered by the scriptable user.
WINPORT_API int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
WINPORT_API int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt is the string of that id in the string table.
WINPORT_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
WINPORT_API BOOL MessageBeep(UINT uType);
