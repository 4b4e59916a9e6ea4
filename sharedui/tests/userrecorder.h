// A view and a main frame that record the WM_USER messages sent to them and answer 1.
#pragma once

#include "winport.h"

#include <vector>

struct UserMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

template <class Base> class UserRecorder : public Base {
public:
    std::vector<UserMessage> sent;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER && message < 0x8000) {
            sent.push_back({message, wParam, lParam});
            return 1;
        }
        return Base::WindowProc(message, wParam, lParam);
    }
};

class RecordingUserView : public UserRecorder<CView> {
public:
    void OnDraw(CDC*) override {}
};
using RecordingUserFrame = UserRecorder<CFrameWnd>;
