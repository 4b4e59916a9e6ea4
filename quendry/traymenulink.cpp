// The tray dialog's side of the controller link and of the panel's commands: Connect, Discovery, the
// network settings command, the start of a conversion, the link's notifications, the work of the timers
// and the panel's command queue. Until the controller link is in the program these only free the
// texts their messages carry, which belong to this window.
#include "traymenudlg.h"

#include "common/pagewindowregistry.h"
#include "traymenustate.h"

void CTrayMenuDlg::OnConnect() {}

void CTrayMenuDlg::OnDiscovery() {}

void CTrayMenuDlg::OnIpSettings() {}

void CTrayMenuDlg::OnStartConvert() {}

LRESULT CTrayMenuDlg::OnCncNotify(WPARAM, LPARAM) {
    return 0;
}

LRESULT CTrayMenuDlg::OnCncUpdateParam(WPARAM, LPARAM) {
    return 0;
}

LRESULT CTrayMenuDlg::OnCncJobState(WPARAM, LPARAM lParam) {
    FreePostedText(lParam);
    return 0;
}

void CTrayMenuDlg::OnLinkTimer(UINT_PTR) {}

int CTrayMenuDlg::PollPanelCommand() {
    return 0;
}

void CTrayMenuDlg::StopMainConnector() {}

void CTrayMenuDlg::FreeQueuedText(const MSG& msg) {
    if (msg.message == UM_CNC_JOB_STATE)
        FreePostedText(msg.lParam);
}
