// Readings of what a dialog's fields show (shownfields.h).
#include "shownfields.h"

namespace {

enum class FieldKind { None, Text, Button, Combo, List, Slider };

FieldKind KindOf(CWnd& field) {
    const CString cls = field.GetClassName();
    if (cls.CompareNoCase("Edit") == 0)
        return FieldKind::Text;
    if (cls.CompareNoCase("ComboBox") == 0)
        return FieldKind::Combo;
    if (cls.CompareNoCase("ListBox") == 0)
        return FieldKind::List;
    if (cls.CompareNoCase("msctls_trackbar32") == 0)
        return FieldKind::Slider;
    if (cls.CompareNoCase("Button") == 0) {
        switch (field.GetStyle() & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return FieldKind::Button;
        default:
            return FieldKind::None; // a push button or a group box holds no value
        }
    }
    return FieldKind::None;
}

} // namespace

CString ShownField(CWnd& field) {
    CString shown;
    field.GetWindowText(shown);
    long chosen = 0;
    switch (KindOf(field)) {
    case FieldKind::Combo:
        // An editable combo box shows what its text says; a drop-down list is read by its entry too.
        if ((field.GetStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST)
            chosen = (long)field.SendMessage(CB_GETCURSEL);
        break;
    case FieldKind::List:
        chosen = (long)field.SendMessage(LB_GETCURSEL);
        break;
    case FieldKind::Slider:
        chosen = static_cast<CSliderCtrl&>(field).GetPos();
        break;
    default:
        chosen = (long)field.SendMessage(BM_GETCHECK); // 0 for a field that is no button
        break;
    }
    CString tail;
    tail.Format("\n%ld\n", chosen);
    return shown + tail;
}

CString ShownFields(CWnd& dialog, const std::vector<int>& ids) {
    CString fields;
    for (int id : ids)
        if (CWnd* field = dialog.GetDlgItem(id))
            fields += ShownField(*field);
    return fields;
}

CString ShownFields(CWnd& dialog) {
    CString fields;
    if (!dialog.GetSafeHwnd())
        return fields;
    for (CWnd* field = dialog.GetWindow(GW_CHILD); field; field = field->GetNextWindow()) {
        if (KindOf(*field) == FieldKind::None)
            continue;
        CString id;
        id.Format("%d:", field->GetDlgCtrlID());
        fields += id + ShownField(*field);
    }
    return fields;
}
