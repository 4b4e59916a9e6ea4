// A window that records the connector's notifications, as the tray dialog and the discovery dialog
// receive them: codes in order, controller texts taken (and so freed) as a receiver must.
#pragma once

#include "common/pagewindowregistry.h"
#include "netcncdriver/netcnconnector.h"

#include <algorithm>
#include <string>
#include <vector>

class NotifySink : public CWnd {
public:
    NotifySink() { CreateEx(0, nullptr, "notify sink", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~NotifySink() override {
        winport::PumpUntilIdle(); // no posted text may stay behind
        if (m_hWnd)
            DestroyWindow();
    }
    // Pumps what has been posted and returns how often code came so far.
    int Count(WPARAM code) {
        winport::PumpUntilIdle();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    void Clear() {
        winport::PumpUntilIdle();
        codes.clear();
        texts.clear();
    }
    std::vector<WPARAM> codes;
    std::vector<std::string> texts;
    std::vector<LPARAM> senders;
    // When set, the ends of bulk requests and commands are handed to this page as the tray dialog does
    // (update codes 207, 208, 214 and 215).
    CWnd* fileListPage = nullptr;

protected:
    LRESULT OnNotify(WPARAM code, LPARAM lParam) {
        codes.push_back(code);
        if (code == CNC_NOTIFY_TEXT)
            texts.emplace_back(static_cast<const char*>(TakePostedText(lParam)));
        else
            senders.push_back(lParam);
        if (code == CNC_NOTIFY_FILE_LIST && fileListPage != nullptr)
            fileListPage->PostMessage(UM_CNC_UPDATE_PARAM, 207, 0);
        if (code == CNC_NOTIFY_FILE_DELETED && fileListPage != nullptr)
            fileListPage->PostMessage(UM_CNC_UPDATE_PARAM, 208, 0);
        if (code == CNC_NOTIFY_BULK_FAILED && fileListPage != nullptr)
            fileListPage->PostMessage(UM_CNC_UPDATE_PARAM, 214, 0);
        if (code == CNC_NOTIFY_COMMAND_ENDED && fileListPage != nullptr)
            fileListPage->PostMessage(UM_CNC_UPDATE_PARAM, 215, 0);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
