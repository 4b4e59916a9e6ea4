// The standard controls' behaviour: what each keeps and which notifications it sends.
//   Button: check state, pushed state, image; a click (BM_CLICK) toggles an automatic check box, checks an
//     automatic radio button and clears the others of its group, then sends BN_CLICKED. A disabled button
//     ignores clicks. An owner-drawn button is drawn by its parent whenever it is painted (ownerdraw.h).
//   Edit: text, limit, selection, modified flag; a new text sends EN_UPDATE and EN_CHANGE; the left and
//     right arrows move the caret.
//   Combo box and list box: items with item data, kept sorted (case-insensitive, a new item after equal ones)
//     with CBS_SORT/LBS_SORT; setting the selection by program sends nothing, as on Windows.
#include "winport/controls.h"
#include "winport/codepage.h"
#include "winport/ownerdraw.h"
#include "window_internal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace winport::detail;

namespace {

DWORD StyleOf(HWND h) { return (DWORD)::GetWindowLong(h, GWL_STYLE); }

// Returns the length without the terminator, and copies only when dst is non-zero, so a caller can
// ask for the length alone. The destination must hold one byte more than that: for "abc" the call
// writes four bytes and returns 3.
LRESULT CopyText(const std::string& s, LPARAM dst) {
    if (dst) {
        memcpy(reinterpret_cast<char*>(dst), s.data(), s.size());
        reinterpret_cast<char*>(dst)[s.size()] = 0;
    }
    return (LRESULT)s.size();
}

// Holds the state of one button window. WndProc returns true for a message it has dealt with and
// false to decline it. A handler that does not assign result leaves the caller's value in place.
class ButtonImpl : public ControlImpl {
public:
    int check = BST_UNCHECKED;
    bool pushed = false;
    // Image and icon are separate slots, so setting one leaves the other alone. The handles are
    // just stored: nothing here frees them, and the previous one is handed back on replacement.
    HANDLE image = nullptr;
    HANDLE icon = nullptr;

    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (msg) {
        case BM_GETCHECK:
            result = check;
            return true;
        case BM_SETCHECK:
            // The comparison has to come before the store; setting the state the button already
            // has then causes no repaint.
            if (check != (int)wParam)
                ::InvalidateRect(hwnd, nullptr, TRUE);
            check = (int)wParam;
            return true;
        // The reply is put together from bits: the check state in the low two, pushed as 4, focus
        // as 8. A checked button with the focus answers 1 | 8 = 9. Focus is asked for at the time
        // of the call, not remembered.
        case BM_GETSTATE:
            result = check | (pushed ? BST_PUSHED : 0) | (::GetFocus() == hwnd ? BST_FOCUS : 0);
            return true;
        case BM_SETSTATE:
            pushed = wParam != 0;
            return true;
        // The low 16 bits of the style belong to the button and the high 16 to the window, so just
        // the low half is replaced. Style 0x50010000 with wParam 9 becomes 0x50010009 and stays a
        // visible child.
        case BM_SETSTYLE:
            ::SetWindowLong(hwnd, GWL_STYLE, (LONG)((StyleOf(hwnd) & ~0xFFFFu) | (wParam & 0xFFFF)));
            return true;
        case BM_SETIMAGE: {
            // Any type other than IMAGE_ICON uses the image slot. The reference lets the old
            // handle be read into result before the new one overwrites the same slot.
            HANDLE& slot = wParam == IMAGE_ICON ? icon : image;
            result = (LRESULT)slot;
            slot = reinterpret_cast<HANDLE>(lParam);
            return true;
        }
        case BM_GETIMAGE:
            result = (LRESULT)(wParam == IMAGE_ICON ? icon : image);
            return true;
        case BM_CLICK:
            Click(hwnd);
            return true;
        // Only the owner-drawn case is handled here; for other buttons the message is declined.
        case WM_PAINT:
            if (!winport::IsOwnerDrawn(hwnd))
                return false;
            winport::PaintOwnerDrawn(hwnd);
            return true;
        case WM_GETDLGCODE: {
            // Button types are values within the mask, not flags, so they are compared whole.
            // BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1: a test of the single bit would
            // take the radio button for a default button. Check boxes match no branch and report
            // plain DLGC_BUTTON.
            DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
            result = DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                    : type == BS_PUSHBUTTON  ? DLGC_UNDEFPUSHBUTTON
                                    : (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) ? DLGC_RADIOBUTTON
                                                                                              : 0);
            return true;
        }
        }
        return false;
    }

    // The check state changes before BN_CLICKED goes out, so a parent that reads it in its handler
    // sees the new value. The change goes through BM_SETCHECK rather than the field, which brings
    // the repaint with it. Types that are not automatic keep their state and just notify.
    void Click(HWND hwnd) {
        if (!::IsWindowEnabled(hwnd))
            return;
        DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX)
            ::SendMessage(hwnd, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        else if (type == BS_AUTO3STATE)
            ::SendMessage(hwnd, BM_SETCHECK, (check + 1) % 3, 0);
        else if (type == BS_AUTORADIOBUTTON)
            CheckInGroup(hwnd);
        NotifyParentCommand(hwnd, BN_CLICKED);
    }

    // Checks this radio button and clears the other automatic radio buttons of its group.
    static void CheckInGroup(HWND hwnd) {
        HWND parent = ::GetParent(hwnd);
        std::vector<HWND> kids;
        // The group is defined by the order of the siblings, so they are gathered in that order
        // first and the group is then cut out by index.
        for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            kids.push_back(h);
        int at = (int)(std::find(kids.begin(), kids.end(), hwnd) - kids.begin());
        int first = at;
        // WS_GROUP marks the first control of a group. Going back, the marked control belongs to
        // the group; going forward, the next marked one starts another group and is left out. With
        // A(group) B C D(group) E, a click on C gives indexes 0 to 2 and a click on D gives 3 to
        // 4.
        while (first > 0 && !(StyleOf(kids[first]) & WS_GROUP))
            --first;
        int last = at;
        while (last + 1 < (int)kids.size() && !(StyleOf(kids[last + 1]) & WS_GROUP))
            ++last;
        for (int i = first; i <= last; ++i) {
            // Longer class names are cut to 15 characters, which does no harm to the comparison,
            // since a cut name cannot equal "Button".
            char cls[16];
            ::GetClassName(kids[i], cls, sizeof cls);
            // Other controls inside the range are passed over without ending the group, so a label
            // between two radio buttons does not split them.
            if (strcasecmp(cls, "Button") == 0 && (StyleOf(kids[i]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                ::SendMessage(kids[i], BM_SETCHECK, kids[i] == hwnd ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
};

// Keeps the selection, limit and modified flag of one edit window. The text itself lives in the
// window record and is read and written under Lock().
class EditImpl : public ControlImpl {
public:
    UINT limit = 30000;
    // Byte offsets into the text, with selStart <= selEnd; equal values are a caret without a
    // selection. The text is stored elsewhere and may have become shorter, so code that indexes
    // with them clamps to its length first.
    int selStart = 0, selEnd = 0;
    bool modified = false;

    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (msg) {
        case WM_SETTEXT: {
            std::string t = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
            {
                // The lock covers just the change to the record. It is released before the
                // notifications below, so this handler does not hold it while the parent reacts.
                std::lock_guard<std::recursive_mutex> g(Lock());
                Require(hwnd).text = t;
                Require(hwnd).invalid = true;
            }
            // A text set as a whole counts as unmodified, whereas EM_REPLACESEL sets the flag.
            // Flag and selection are reset before the notifications, so a handler that queries
            // them sees the state that goes with the new text.
            modified = false;
            selStart = selEnd = 0;
            result = TRUE;
            NotifyParentCommand(hwnd, EN_UPDATE);
            NotifyParentCommand(hwnd, EN_CHANGE);
            return true;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, not for an empty field.
            limit = wParam ? (UINT)wParam : 0x7FFFFFFE;
            return true;
        case EM_GETLIMITTEXT:
            result = limit;
            return true;
        // A negative start puts the caret at the end; a negative or too large end means the end of
        // the text, so 0 and -1 select everything. The ends may come in either order: 7 and 3 in a
        // text of 5 bytes give min(3, 5) = 3 and max(min(7, 5), 3) = 5.
        case EM_SETSEL: {
            int len = ::GetWindowTextLength(hwnd);
            int a = (int)(INT_PTR)wParam, b = (int)lParam;
            if (a < 0) {
                selStart = selEnd = len;
            } else {
                if (b < 0 || b > len)
                    b = len;
                selStart = std::min(std::min(a, b), len);
                selEnd = std::max(std::min(a, len), b);
            }
            return true;
        }
        // Both pointers are optional and receive full 32-bit offsets. The packed result has 16
        // bits for each end, so it is exact only up to 65535.
        case EM_GETSEL:
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = (DWORD)selStart;
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = (DWORD)selEnd;
            result = MAKELONG(selStart, selEnd);
            return true;
        // Works on a copy: the text is fetched under the lock, spliced without it and stored under
        // it again. With "hello", selection 1 to 3 and "XY", the pieces "h", "XY" and "lo" give
        // "hXYlo" and the caret lands at 1 + 2 = 3. With no selection it is a plain insertion.
        case EM_REPLACESEL: {
            std::string t;
            {
                std::lock_guard<std::recursive_mutex> g(Lock());
                t = Require(hwnd).text;
            }
            // substr throws when its start lies beyond the end of the string, so both offsets are
            // clamped to the current length.
            int a = std::min(selStart, (int)t.size()), b = std::min(selEnd, (int)t.size());
            std::string ins = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
            t = t.substr(0, a) + ins + t.substr(b);
            {
                std::lock_guard<std::recursive_mutex> g(Lock());
                Require(hwnd).text = t;
            }
            selStart = selEnd = a + (int)ins.size();
            modified = true;
            NotifyParentCommand(hwnd, EN_UPDATE);
            NotifyParentCommand(hwnd, EN_CHANGE);
            return true;
        }
        case EM_GETMODIFY:
            result = modified;
            return true;
        case EM_SETMODIFY:
            modified = wParam != 0;
            return true;
        // Read-only is kept as the ES_READONLY bit of the window style, with no second copy here
        // that could disagree with it.
        case EM_SETREADONLY:
            ::SetWindowLong(hwnd, GWL_STYLE, (LONG)(wParam ? (StyleOf(hwnd) | ES_READONLY) : (StyleOf(hwnd) & ~ES_READONLY)));
            result = TRUE;
            return true;
        case EM_GETLINECOUNT: {
            std::lock_guard<std::recursive_mutex> g(Lock());
            // This is a reference into the window record, so the lock has to stay held until the
            // count is done.
            const std::string& t = Require(hwnd).text;
            // Counts line feeds, so an empty text has one line and "a\r\nb" has two. Lines wrapped
            // for display are not counted.
            result = 1 + (LRESULT)std::count(t.begin(), t.end(), '\n');
            return true;
        }
        // Asking for the arrow keys keeps dialog navigation from using them to change the focus,
        // so they can reach WM_KEYDOWN below.
        case WM_GETDLGCODE:
            result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            return true;
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_RIGHT) {
                MoveCaret(hwnd, wParam == VK_RIGHT);
                return true;
            }
            // Any other key is offered to SpinBuddyKey, whose answer decides whether the message
            // counts as handled.
            return SpinBuddyKey(hwnd, (UINT)wParam);
        case WM_SETFOCUS:
            NotifyParentCommand(hwnd, EN_SETFOCUS);
            return true;
        case WM_KILLFOCUS:
            NotifyParentCommand(hwnd, EN_KILLFOCUS);
            return true;
        }
        return false;
    }

    // The left and right arrows: a selection collapses to its start or end; otherwise the caret moves by one
    // character (a double-byte character is one) and stops at the text's edges.
    void MoveCaret(HWND hwnd, bool right) {
        std::string t;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            t = Require(hwnd).text;
        }
        const int len = (int)t.size();
        // Takes the edge of the selection on the side of the movement. With a selection this is
        // already the final position; the boundary search below runs just for a bare caret.
        int caret = std::min(right ? selEnd : selStart, len);
        if (selStart == selEnd) {
            int previous = 0, at = 0; // the character boundaries around the caret
            // Boundaries have to be found from the start of the text, because a trail byte can
            // have the value of a lead byte and looking backwards would be ambiguous. For lead,
            // trail, 'a' with the caret at 3, at goes 0, 2, 3 and previous ends at 2; with the
            // caret at 2, previous is 0.
            while (at < caret) {
                previous = at;
                at += (IsDBCSLeadByte((BYTE)t[at]) && at + 1 < len) ? 2 : 1;
            }
            // A lead byte that is the last byte of the text has no partner and counts as one byte,
            // which keeps the caret from going past len.
            if (right)
                caret = caret < len ? caret + ((IsDBCSLeadByte((BYTE)t[caret]) && caret + 1 < len) ? 2 : 1) : len;
            else
                caret = caret > 0 ? previous : 0;
        }
        selStart = selEnd = caret;
    }
};

// Keeps the handles given to one static control. As with the button, they are stored but not freed
// here, and a set returns the handle it replaces.
class StaticImpl : public ControlImpl {
public:
    HANDLE image = nullptr;
    HICON icon = nullptr;
    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (msg) {
        case WM_PAINT:
            if (!winport::IsOwnerDrawn(hwnd))
                return false;
            winport::PaintOwnerDrawn(hwnd);
            return true;
        case STM_SETIMAGE:
            result = (LRESULT)(wParam == IMAGE_ICON ? (HANDLE)icon : image);
            if (wParam == IMAGE_ICON)
                icon = reinterpret_cast<HICON>(lParam);
            else
                image = reinterpret_cast<HANDLE>(lParam);
            return true;
        case STM_GETIMAGE:
            result = (LRESULT)(wParam == IMAGE_ICON ? (HANDLE)icon : image);
            return true;
        // This message carries the handle in wParam, while STM_SETIMAGE carries it in lParam. Both
        // use the same icon slot, so an icon set by one is returned by the other.
        case STM_SETICON:
            result = (LRESULT)icon;
            icon = reinterpret_cast<HICON>(wParam);
            return true;
        case STM_GETICON:
            result = (LRESULT)icon;
            return true;
        case WM_GETDLGCODE:
            result = DLGC_STATIC;
            return true;
        }
        return false;
    }
};

// Items shared by the combo box and the list box.
struct ItemList {
    struct Item {
        std::string text;
        DWORD_PTR data = 0;
        // The flag for list boxes with multiple selection. The combo box and the single-selection
        // list box go by cur instead.
        bool selected = false;
    };
    std::vector<Item> items;
    // Index of the current item, or -1 for none. Insert and Delete shift it so that it stays on
    // the same item; code that changes items directly has to do the same.
    int cur = -1;

    // Returns the index at which the item ended up. A sorted insertion ignores at and needs the
    // items to be in case-insensitive order already, since it uses a binary search. The
    // insert-string messages pass sorted as false even for a sorted control, so the order then
    // depends on the index their caller chose.
    int Insert(int at, const char* text, bool sorted) {
        Item it{text ? text : "", 0, false};
        if (sorted) {
            // The upper bound lies behind equal items: "PEAR" added to "apple", "pear" goes to
            // index 2. A lower bound would put it in front.
            auto pos = std::upper_bound(items.begin(), items.end(), it, [](const Item& a, const Item& b) {
                return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
            });
            at = (int)(pos - items.begin());
        } else if (at < 0 || at > (int)items.size()) {
            // An index outside the list appends, which is how the add-string messages use -1.
            at = (int)items.size();
        }
        items.insert(items.begin() + at, it);
        // An item inserted at or before the current one pushes it back: cur 2 with an insertion at
        // 2 becomes 3. Without a selection cur is -1, which is below any index, and it stays so.
        if (cur >= at)
            ++cur;
        return at;
    }
    // Returns the number of items left, or -1 for a bad index, which is also the value of CB_ERR
    // and LB_ERR. Deleting the current item leaves no selection; deleting an earlier one moves cur
    // down, so cur 3 becomes 2 when item 1 goes.
    int Delete(int at) {
        if (at < 0 || at >= (int)items.size())
            return -1;
        items.erase(items.begin() + at);
        if (cur == at)
            cur = -1;
        else if (cur > at)
            --cur;
        return (int)items.size();
    }
    bool Valid(int i) const { return i >= 0 && i < (int)items.size(); }
    // Case-insensitive search after `after`, wrapping, by prefix or whole text.
    int Find(int after, const char* s, bool exact) const {
        int n = (int)items.size();
        if (!s || n == 0)
            return -1;
        size_t len = strlen(s);
        // An index outside the list starts the search at the first item, just as -1 does.
        int start = (after < -1 || after >= n) ? -1 : after;
        for (int k = 1; k <= n; ++k) {
            // Each item is tried once, the one at after last. With four items and after 2 the
            // order is 3, 0, 1, 2, so repeated searches move on from match to match and a sole
            // match is found again.
            int i = (start + k) % n;
            const std::string& t = items[i].text;
            // An empty prefix compares zero characters and so matches the first item tried; an
            // exact search for it needs an item with an empty text.
            if (exact ? strcasecmp(t.c_str(), s) == 0 : strncasecmp(t.c_str(), s, len) == 0)
                return i;
        }
        return -1;
    }
};

// Joins an ItemList with the window text, which shows the selected item. Code that selects an item
// must call SyncText afterwards, or the window text still shows the previous choice.
class ComboImpl : public ControlImpl {
public:
    ItemList list;
    bool dropped = false;
    UINT limit = 0;
    // Start and end packed into one value as the caller sent them; it is handed back unchanged.
    DWORD editSel = 0;

    // The combo box kinds are the values 1, 2 and 3 in the low two bits, so the pair is compared
    // as a whole; CBS_DROPDOWNLIST contains the bits of both other kinds.
    bool IsDropList(HWND h) const { return (StyleOf(h) & 3) == CBS_DROPDOWNLIST; }
    // Writes the record directly instead of sending WM_SETTEXT. For a drop-down list that message
    // selects an item and calls SyncText itself, so sending it from here would go round in a
    // circle. No selection gives an empty text.
    void SyncText(HWND h) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Require(h).text = list.Valid(list.cur) ? list.items[list.cur].text : std::string();
    }

    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (msg) {
        case CB_ADDSTRING:
            result = list.Insert(-1, reinterpret_cast<LPCTSTR>(lParam), (StyleOf(hwnd) & CBS_SORT) != 0);
            return true;
        case CB_INSERTSTRING:
            result = list.Insert((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
            return true;
        case CB_DELETESTRING:
            result = list.Delete((int)wParam);
            return true;
        case CB_RESETCONTENT:
            list.items.clear();
            list.cur = -1;
            // Just a drop-down list loses its text along with its items; in the other kinds the
            // text is independent of the list and stays.
            if (IsDropList(hwnd))
                SyncText(hwnd);
            return true;
        case CB_GETCOUNT:
            result = (LRESULT)list.items.size();
            return true;
        case CB_GETCURSEL:
            result = list.cur;
            return true;
        case CB_SETCURSEL:
            // An index outside the list clears the selection and the text, so -1 is the way to
            // deselect. The result is CB_ERR in both cases: -1 matches cur, which is itself -1,
            // and with three items 9 does not match it.
            list.cur = list.Valid((int)(INT_PTR)wParam) ? (int)(INT_PTR)wParam : -1;
            SyncText(hwnd);
            result = list.cur == (int)(INT_PTR)wParam ? list.cur : CB_ERR;
            return true;
        case CB_GETLBTEXT:
            // The index is checked before the item is touched. The caller's buffer needs room for
            // the text and its terminator, so CB_GETLBTEXTLEN plus one.
            result = list.Valid((int)wParam) ? CopyText(list.items[wParam].text, lParam) : CB_ERR;
            return true;
        case CB_GETLBTEXTLEN:
            result = list.Valid((int)wParam) ? (LRESULT)list.items[wParam].text.size() : CB_ERR;
            return true;
        case CB_GETITEMDATA:
            // CB_ERR is -1, so the reply for a bad index looks the same as an item whose data is
            // -1.
            result = list.Valid((int)wParam) ? (LRESULT)list.items[wParam].data : CB_ERR;
            return true;
        case CB_SETITEMDATA:
            if (!list.Valid((int)wParam)) {
                result = CB_ERR;
                return true;
            }
            list.items[wParam].data = (DWORD_PTR)lParam;
            return true;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            result = list.Find((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), msg == CB_FINDSTRINGEXACT);
            return true;
        // Selects by prefix. Without a match the selection and text stay as they were, unlike
        // CB_SETCURSEL, which clears them on a bad index.
        case CB_SELECTSTRING: {
            int i = list.Find((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
            if (i >= 0) {
                list.cur = i;
                SyncText(hwnd);
            }
            result = i;
            return true;
        }
        case CB_SHOWDROPDOWN:
            // Notifies just on a real change. The flag is set before the notification, so a parent
            // that asks for the same state again in its handler causes no second one.
            if (dropped != (wParam != 0)) {
                dropped = wParam != 0;
                NotifyParentCommand(hwnd, dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
            }
            result = TRUE;
            return true;
        case CB_GETDROPPEDSTATE:
            result = dropped;
            return true;
        case CB_LIMITTEXT:
            limit = (UINT)wParam;
            result = TRUE;
            return true;
        case CB_SETEDITSEL:
            editSel = (DWORD)lParam;
            result = TRUE;
            return true;
        case CB_GETEDITSEL:
            result = editSel;
            return true;
        case WM_SETTEXT:
            if (IsDropList(hwnd)) {
                // A drop-down list shows only its items: the text selects the matching one.
                int i = list.Find(-1, reinterpret_cast<LPCTSTR>(lParam), true);
                // Without a match, or for a null text, the current selection and the window text
                // are kept.
                result = i >= 0 ? TRUE : CB_ERR;
                if (i >= 0) {
                    list.cur = i;
                    SyncText(hwnd);
                }
                return true;
            }
            // The kinds with an edit field decline the message here. Their selection does not
            // move, so the text may differ from the current item.
            return false;
        case WM_SETFOCUS:
            NotifyParentCommand(hwnd, CBN_SETFOCUS);
            return true;
        case WM_KILLFOCUS:
            NotifyParentCommand(hwnd, CBN_KILLFOCUS);
            return true;
        case WM_GETDLGCODE:
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        }
        return false;
    }
};

// Like the combo box it keeps an ItemList, but it has no window text to keep in step. Selection
// has two forms: cur for single selection, and the selected flags of the items when Multi is true.
class ListBoxImpl : public ControlImpl {
public:
    ItemList list;
    // Index of the first visible item, not a pixel offset. LB_GETITEMRECT subtracts it and
    // LB_ITEMFROMPOINT adds it, so a change to one calculation must be matched in the other.
    int top = 0;
    int extent = 0;

    bool Multi(HWND h) const { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (msg) {
        case LB_ADDSTRING:
            result = list.Insert(-1, reinterpret_cast<LPCTSTR>(lParam), (StyleOf(hwnd) & LBS_SORT) != 0);
            return true;
        case LB_INSERTSTRING:
            result = list.Insert((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
            return true;
        case LB_DELETESTRING:
            result = list.Delete((int)wParam);
            return true;
        case LB_RESETCONTENT:
            list.items.clear();
            list.cur = -1;
            top = 0;
            return true;
        case LB_GETCOUNT:
            result = (LRESULT)list.items.size();
            return true;
        case LB_GETCURSEL:
            result = list.cur;
            return true;
        case LB_SETCURSEL:
            // Refused for multiple selection, where LB_SETSEL changes the item flags instead.
            if (Multi(hwnd)) {
                result = LB_ERR;
                return true;
            }
            list.cur = list.Valid((int)(INT_PTR)wParam) ? (int)(INT_PTR)wParam : -1;
            result = list.cur == (int)(INT_PTR)wParam ? list.cur : LB_ERR;
            return true;
        case LB_GETSEL:
            // The validity check comes first, so a bad index gives LB_ERR rather than 0, which
            // means not selected.
            result = list.Valid((int)wParam) ? (Multi(hwnd) ? list.items[wParam].selected : (int)wParam == list.cur)
                                             : LB_ERR;
            return true;
        case LB_SETSEL: {
            int i = (int)(INT_PTR)lParam;
            // Index -1 applies the state to all items and leaves cur alone; a single valid index
            // also becomes the current item, even when it is being deselected.
            if (i == -1) {
                for (auto& it : list.items)
                    it.selected = wParam != 0;
            } else if (list.Valid(i)) {
                list.items[i].selected = wParam != 0;
                list.cur = i;
            } else {
                result = LB_ERR;
            }
            return true;
        }
        case LB_GETSELCOUNT:
            result = Multi(hwnd) ? (LRESULT)std::count_if(list.items.begin(), list.items.end(),
                                                          [](auto& it) { return it.selected; })
                                 : LB_ERR;
            return true;
        // Writes the selected indexes in ascending order, at most wParam of them, and returns how
        // many were written. With items 1, 3 and 4 selected and room for two, it writes 1 and 3
        // and returns 2.
        case LB_GETSELITEMS: {
            int n = 0;
            for (int i = 0; i < (int)list.items.size() && n < (int)wParam; ++i)
                if (list.items[i].selected)
                    reinterpret_cast<int*>(lParam)[n++] = i;
            result = n;
            return true;
        }
        case LB_GETTEXT:
            result = list.Valid((int)wParam) ? CopyText(list.items[wParam].text, lParam) : LB_ERR;
            return true;
        case LB_GETTEXTLEN:
            result = list.Valid((int)wParam) ? (LRESULT)list.items[wParam].text.size() : LB_ERR;
            return true;
        case LB_GETITEMDATA:
            result = list.Valid((int)wParam) ? (LRESULT)list.items[wParam].data : LB_ERR;
            return true;
        case LB_SETITEMDATA:
            if (!list.Valid((int)wParam)) {
                result = LB_ERR;
                return true;
            }
            list.items[wParam].data = (DWORD_PTR)lParam;
            return true;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            result = list.Find((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), msg == LB_FINDSTRINGEXACT);
            return true;
        case LB_SELECTSTRING: {
            int i = list.Find((int)(INT_PTR)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
            if (i >= 0)
                list.cur = i;
            result = i;
            return true;
        }
        case LB_GETTOPINDEX:
            result = top;
            return true;
        case LB_SETTOPINDEX:
            // A bad index leaves the list scrolled where it was.
            top = list.Valid((int)wParam) ? (int)wParam : top;
            return true;
        case LB_GETHORIZONTALEXTENT:
            result = extent;
            return true;
        case LB_GETITEMHEIGHT:
            result = LIST_ITEM_HEIGHT;
            return true;
        case LB_GETITEMRECT: {
            if (!list.Valid((int)wParam)) {
                result = LB_ERR;
                return true;
            }
            CRect rc;
            ::GetClientRect(hwnd, rc);
            // Rows are counted from the top item: with top 2, item 5 starts three item heights
            // down. Items above top get a negative y and items below the window are not cut off,
            // so a valid index does not mean a visible row.
            const int y = ((int)wParam - top) * LIST_ITEM_HEIGHT;
            *reinterpret_cast<RECT*>(lParam) = CRect(0, y, rc.right, y + LIST_ITEM_HEIGHT);
            result = 1;
            return true;
        }
        case LB_ITEMFROMPOINT: {
            // The cast to short keeps the sign. Without it a point just above the window, with y
            // -1, would be read as 65535.
            const int y = (int)(short)HIWORD(lParam);
            const int count = (int)list.items.size();
            // A point above the client area counts as the top item. Below the last item the index
            // is limited and the outside flag set: with five items and top 3, a point in the
            // fourth row gives 3 + 3 = 6, so the reply is item 4 and outside. An empty list gives
            // index 0 and outside.
            int index = y < 0 ? top : top + y / LIST_ITEM_HEIGHT;
            const bool outside = index >= count;
            index = count ? std::min(index, count - 1) : 0;
            result = MAKELONG(index, outside ? 1 : 0);
            return true;
        }
        case WM_LBUTTONDOWN: {
            if (Multi(hwnd))
                return false;
            LRESULT hit = 0;
            // A mouse message packs its point as LB_ITEMFROMPOINT expects it, so lParam is passed
            // on as it is and clicks use the same row calculation as callers of that message.
            WndProc(hwnd, LB_ITEMFROMPOINT, 0, lParam, hit);
            // A click below the last item is consumed without changing the selection or taking the
            // focus.
            if (HIWORD(hit) || list.items.empty())
                return true;
            ::SetFocus(hwnd);
            // A click on the item already selected sends nothing. For a new one cur is stored
            // before the notification, so the parent's handler can query the new selection.
            // LBN_SELCHANGE also needs the LBS_NOTIFY style.
            if (list.cur != (int)LOWORD(hit)) {
                list.cur = (int)LOWORD(hit);
                ::InvalidateRect(hwnd, nullptr, FALSE);
                if (StyleOf(hwnd) & LBS_NOTIFY)
                    NotifyParentCommand(hwnd, LBN_SELCHANGE);
            }
            return true;
        }
        case LB_SETHORIZONTALEXTENT: {
            extent = (int)wParam;
            // The horizontal scroll range follows the extent beyond the client width.
            CRect rc;
            ::GetClientRect(hwnd, rc);
            // The range is inclusive, hence extent - 1, and the page is the visible width. With
            // extent 300 and width 200 the range is 0 to 299 and the furthest position is 299 -
            // 200 + 1 = 100, which brings the right edge into view. An extent of 0 is kept from
            // giving a negative maximum.
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, std::max(extent - 1, 0), (UINT)rc.Width(), 0, 0};
            ::SetScrollInfo(hwnd, SB_HORZ, &si, FALSE);
            return true;
        }
        case WM_SETFOCUS:
            NotifyParentCommand(hwnd, LBN_SETFOCUS);
            return true;
        case WM_KILLFOCUS:
            NotifyParentCommand(hwnd, LBN_KILLFOCUS);
            return true;
        case WM_GETDLGCODE:
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        }
        return false;
    }
};

// Declines every message and keeps no state; it gives the "ScrollBar" class a behaviour object to
// register like the others.
class ScrollBarImpl : public ControlImpl {
public:
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

// The constructor of the global object registers the control classes during static initialisation,
// so RegisterControlClass must already be usable at that stage. Each class gets two factories: one
// for its behaviour object and one for its wrapper.
struct Registrar {
    Registrar() {
        // The names are the link between the parts: the Create methods and the SETTLE macro pass
        // the same strings, so a renamed class has to be changed in all three places.
        RegisterControlClass("Button", [] { return std::make_unique<ButtonImpl>(); }, [] { return (CWnd*)new CButton; });
        RegisterControlClass("Edit", [] { return std::make_unique<EditImpl>(); }, [] { return (CWnd*)new CEdit; });
        RegisterControlClass("Static", [] { return std::make_unique<StaticImpl>(); }, [] { return (CWnd*)new CStatic; });
        RegisterControlClass("ComboBox", [] { return std::make_unique<ComboImpl>(); }, [] { return (CWnd*)new CComboBox; });
        RegisterControlClass("ListBox", [] { return std::make_unique<ListBoxImpl>(); }, [] { return (CWnd*)new CListBox; });
        RegisterControlClass("ScrollBar", [] { return std::make_unique<ScrollBarImpl>(); }, [] { return (CWnd*)new CScrollBar; });
    }
} g_registrar;

// Drops what ControlState returns; the wrappers call this for its effect on the window before they
// send their message.
template <class Impl> void Settle(HWND h, const char* cls) { ControlState<Impl>(h, cls); }

} // namespace

// Turns a window whose kind is still pending into an automatic radio button. An unknown handle is
// ignored, and a window whose kind is already decided keeps its style.
void winport::detail::SettleRadio(HWND hwnd) {
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hwnd);
        if (!r)
            return;
        // The flag is copied out because the record is used just under the lock, while SettleKind
        // is called after this scope has released it.
        pending = r->kindPending;
        // The type bits are replaced before the kind is settled, so the window already has its
        // radio type when it becomes a button. The other style bits are kept.
        if (pending)
            r->style = (r->style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
    }
    if (pending)
        SettleKind(hwnd, "Button");
}

// ---- wrappers: each makes sure its window has its kind, then speaks to it by message

#define SETTLE(Impl, cls) Settle<Impl>(m_hWnd, cls)

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
// The order matters here and in the wrappers below: the window is settled first, because it is the
// behaviour object that answers the message.
UINT CButton::GetState() const { SETTLE(ButtonImpl, "Button"); return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { SETTLE(ButtonImpl, "Button"); SendMessage(BM_SETSTATE, bHighlight); }
int CButton::GetCheck() const { SETTLE(ButtonImpl, "Button"); return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { SETTLE(ButtonImpl, "Button"); SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
// Reads the window style alone and needs no behaviour object, so nothing is settled.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SETTLE(ButtonImpl, "Button"); SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
// Works on the object directly, without a message, using the slot that BM_SETIMAGE fills for
// bitmaps. The pointer from ImplOf is used unchecked, so SETTLE has to come first. The caller gets
// the previous handle back.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    SETTLE(ButtonImpl, "Button");
    auto* b = ImplOf<ButtonImpl>(m_hWnd);
    HBITMAP old = (HBITMAP)b->image;
    b->image = hBitmap;
    return old;
}
HBITMAP CButton::GetBitmap() const { SETTLE(ButtonImpl, "Button"); return (HBITMAP)ImplOf<ButtonImpl>(m_hWnd)->image; }
HICON CButton::SetIcon(HICON hIcon) {
    SETTLE(ButtonImpl, "Button");
    auto* b = ImplOf<ButtonImpl>(m_hWnd);
    HICON old = (HICON)b->icon;
    b->icon = hIcon;
    return old;
}
HICON CButton::GetIcon() const { SETTLE(ButtonImpl, "Button"); return (HICON)ImplOf<ButtonImpl>(m_hWnd)->icon; }
HCURSOR CButton::SetCursor(HCURSOR hCursor) { return hCursor; }
void CButton::Click() { SETTLE(ButtonImpl, "Button"); SendMessage(BM_CLICK); }

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetSel(int a, int b, BOOL) { SETTLE(EditImpl, "Edit"); SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)a, b); }
// Each half is sign-extended, so 0xFFFF becomes -1 again: 0xFFFF0000 turns into start 0 and end
// -1, which selects the whole text.
void CEdit::SetSel(DWORD sel, BOOL) { SetSel((int)(short)LOWORD(sel), (int)(short)HIWORD(sel)); }
DWORD CEdit::GetSel() const { SETTLE(EditImpl, "Edit"); return (DWORD)SendMessage(EM_GETSEL); }
// Unpacks the 16-bit halves of the message result, so the offsets are exact up to 65535.
void CEdit::GetSel(int& a, int& b) const {
    DWORD s = GetSel();
    a = LOWORD(s);
    b = HIWORD(s);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    SETTLE(EditImpl, "Edit");
    SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText);
}
void CEdit::LimitText(int nChars) { SETTLE(EditImpl, "Edit"); SendMessage(EM_LIMITTEXT, (WPARAM)nChars); }
UINT CEdit::GetLimitText() const { SETTLE(EditImpl, "Edit"); return (UINT)SendMessage(EM_GETLIMITTEXT); }
BOOL CEdit::SetReadOnly(BOOL b) { SETTLE(EditImpl, "Edit"); return (BOOL)SendMessage(EM_SETREADONLY, b); }
BOOL CEdit::GetModify() const { SETTLE(EditImpl, "Edit"); return (BOOL)SendMessage(EM_GETMODIFY); }
void CEdit::SetModify(BOOL b) { SETTLE(EditImpl, "Edit"); SendMessage(EM_SETMODIFY, b); }
int CEdit::GetLineCount() const { SETTLE(EditImpl, "Edit"); return (int)SendMessage(EM_GETLINECOUNT); }
// Replaces the selection with nothing. Without a selection the text stays the same, but the
// modified flag is still set and the change notifications are still sent.
void CEdit::Clear() { ReplaceSel(""); }

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP h) { SETTLE(StaticImpl, "Static"); return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
HBITMAP CStatic::GetBitmap() const { SETTLE(StaticImpl, "Static"); return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }
HICON CStatic::SetIcon(HICON h) { SETTLE(StaticImpl, "Static"); return (HICON)SendMessage(STM_SETICON, (WPARAM)h); }
HICON CStatic::GetIcon() const { SETTLE(StaticImpl, "Static"); return (HICON)SendMessage(STM_GETICON); }

// Shorthand for the settling step that has to precede the message in each combo box method.
#define CB SETTLE(ComboImpl, "ComboBox")
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { CB; return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { CB; return (int)SendMessage(CB_GETCURSEL); }
// Going through INT_PTR sign-extends the index, so -1 survives the trip through the unsigned
// WPARAM and the handler gets -1 back.
int CComboBox::SetCurSel(int n) { CB; return (int)SendMessage(CB_SETCURSEL, (WPARAM)(INT_PTR)n); }
int CComboBox::AddString(LPCTSTR s) { CB; return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
int CComboBox::InsertString(int i, LPCTSTR s) { CB; return (int)SendMessage(CB_INSERTSTRING, (WPARAM)(INT_PTR)i, (LPARAM)s); }
int CComboBox::DeleteString(UINT i) { CB; return (int)SendMessage(CB_DELETESTRING, i); }
void CComboBox::ResetContent() { CB; SendMessage(CB_RESETCONTENT); }
int CComboBox::GetLBText(int i, LPTSTR s) const { CB; return (int)SendMessage(CB_GETLBTEXT, (WPARAM)i, (LPARAM)s); }
// Asks for the length first, because the message copies without knowing the size of the buffer; a
// text of 5 bytes needs 6 with its terminator. A bad index gives a negative length and leaves the
// string empty. ReleaseBuffer must follow the copy before the string is used again.
void CComboBox::GetLBText(int i, CString& r) const {
    int n = GetLBTextLen(i);
    if (n < 0) {
        r.Empty();
        return;
    }
    GetLBText(i, r.GetBuffer(n + 1));
    r.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int i) const { CB; return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)i); }
DWORD_PTR CComboBox::GetItemData(int i) const { CB; return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)i); }
int CComboBox::SetItemData(int i, DWORD_PTR d) { CB; return (int)SendMessage(CB_SETITEMDATA, (WPARAM)i, (LPARAM)d); }
int CComboBox::FindString(int a, LPCTSTR s) const { CB; return (int)SendMessage(CB_FINDSTRING, (WPARAM)(INT_PTR)a, (LPARAM)s); }
int CComboBox::FindStringExact(int a, LPCTSTR s) const {
    CB;
    return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)a, (LPARAM)s);
}
int CComboBox::SelectString(int a, LPCTSTR s) { CB; return (int)SendMessage(CB_SELECTSTRING, (WPARAM)(INT_PTR)a, (LPARAM)s); }
void CComboBox::ShowDropDown(BOOL b) { CB; SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { CB; return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
BOOL CComboBox::LimitText(int n) { CB; return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)n); }
// Start goes into the low half and end into the high half, 16 bits each; GetEditSel returns the
// same packed value.
BOOL CComboBox::SetEditSel(int a, int b) { CB; return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(a, b)); }
DWORD CComboBox::GetEditSel() const { CB; return (DWORD)SendMessage(CB_GETEDITSEL); }

#define LBX SETTLE(ListBoxImpl, "ListBox")
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { LBX; return (int)SendMessage(LB_GETCOUNT); }
int CListBox::GetCurSel() const { LBX; return (int)SendMessage(LB_GETCURSEL); }
int CListBox::SetCurSel(int n) { LBX; return (int)SendMessage(LB_SETCURSEL, (WPARAM)(INT_PTR)n); }
int CListBox::GetSel(int i) const { LBX; return (int)SendMessage(LB_GETSEL, (WPARAM)i); }
// The flag travels in wParam and the index in lParam, the reverse of what the parameter order
// suggests. Index -1 addresses all items.
int CListBox::SetSel(int i, BOOL b) { LBX; return (int)SendMessage(LB_SETSEL, b, (LPARAM)i); }
int CListBox::GetSelCount() const { LBX; return (int)SendMessage(LB_GETSELCOUNT); }
// The array must have room for n integers; the return value tells how many were filled.
int CListBox::GetSelItems(int n, LPINT r) const { LBX; return (int)SendMessage(LB_GETSELITEMS, (WPARAM)n, (LPARAM)r); }
int CListBox::AddString(LPCTSTR s) { LBX; return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
int CListBox::InsertString(int i, LPCTSTR s) { LBX; return (int)SendMessage(LB_INSERTSTRING, (WPARAM)(INT_PTR)i, (LPARAM)s); }
int CListBox::DeleteString(UINT i) { LBX; return (int)SendMessage(LB_DELETESTRING, i); }
void CListBox::ResetContent() { LBX; SendMessage(LB_RESETCONTENT); }
int CListBox::GetText(int i, LPTSTR s) const { LBX; return (int)SendMessage(LB_GETTEXT, (WPARAM)i, (LPARAM)s); }
// Same pattern as in the combo box: length first, then a buffer with room for the terminator, and
// an empty string for a bad index.
void CListBox::GetText(int i, CString& r) const {
    int n = GetTextLen(i);
    if (n < 0) {
        r.Empty();
        return;
    }
    GetText(i, r.GetBuffer(n + 1));
    r.ReleaseBuffer();
}
int CListBox::GetTextLen(int i) const { LBX; return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)i); }
DWORD_PTR CListBox::GetItemData(int i) const { LBX; return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)i); }
int CListBox::SetItemData(int i, DWORD_PTR d) { LBX; return (int)SendMessage(LB_SETITEMDATA, (WPARAM)i, (LPARAM)d); }
int CListBox::FindString(int a, LPCTSTR s) const { LBX; return (int)SendMessage(LB_FINDSTRING, (WPARAM)(INT_PTR)a, (LPARAM)s); }
int CListBox::FindStringExact(int a, LPCTSTR s) const {
    LBX;
    return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)a, (LPARAM)s);
}
int CListBox::SelectString(int a, LPCTSTR s) { LBX; return (int)SendMessage(LB_SELECTSTRING, (WPARAM)(INT_PTR)a, (LPARAM)s); }
int CListBox::GetTopIndex() const { LBX; return (int)SendMessage(LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int i) { LBX; return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)i); }
int CListBox::GetHorizontalExtent() const { LBX; return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
void CListBox::SetHorizontalExtent(int cx) { LBX; SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)cx); }
// The rectangle is written just for a valid index; on LB_ERR it keeps its old contents, so check
// the result before using it.
int CListBox::GetItemRect(int n, LPRECT r) const { LBX; return (int)SendMessage(LB_GETITEMRECT, (WPARAM)n, (LPARAM)r); }
int CListBox::GetItemHeight(int n) const { LBX; return (int)SendMessage(LB_GETITEMHEIGHT, (WPARAM)n); }
// The coordinates are cut to 16 bits for the message, and the handler restores the sign of y. The
// index comes back in the low half and the outside flag in the high half. When bOutside is set,
// the index is still that of the last item, or 0 for an empty list, so test the flag before using
// it.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    LBX;
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}
