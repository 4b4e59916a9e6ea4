// The tray dialog's side of the controller link and of the panel's commands: Connect, Discovery, the
// network settings command, the start of a conversion, the link's notifications, the work of the timers
// and the panel's command queue. Until the controller link is in the program these only free the
// texts their messages carry, which belong to this window.
#include "traymenudlg.h"

#include "common/pagewindowregistry.h"
#include "netcncdriver/netcnconnector.h"
#include "traymenustate.h"

void CTrayMenuDlg::OnConnect() {}

void CTrayMenuDlg::OnDiscovery() {}

void CTrayMenuDlg::OnIpSettings() {}

void CTrayMenuDlg::OnStartConvert() {}

LRESULT CTrayMenuDlg::OnCncNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == CNC_NOTIFY_TEXT)
        FreePostedText(lParam);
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

void CTrayMenuDlg::StopMainConnector() {
    g_MainConnector.Stop();
}

void CTrayMenuDlg::FreeQueuedText(const MSG& msg) {
    if (msg.message == UM_CNC_JOB_STATE || (msg.message == UM_CNC_NOTIFY && msg.wParam == CNC_NOTIFY_TEXT))
        FreePostedText(msg.lParam);
}
