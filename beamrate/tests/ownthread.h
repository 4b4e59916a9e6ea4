// Runs a body on a thread of its own, so that it has its own message queue and main window, and waits for
// it to end.
#pragma once

#include "winport.h"

#include <gtest/gtest.h>

// False (with the failure recorded) when the thread cannot start or has not ended within a minute; the
// thread object is then left alone, as the body may still be using it.
inline bool RunOnOwnThread(AFX_THREADPROC body, LPVOID param) {
    CWinThread* t = AfxBeginThread(body, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    EXPECT_NE(t, nullptr);
    if (t == nullptr)
        return false;
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    const DWORD waited = WaitForSingleObject(t->m_hThread, 60000);
    EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0)
        return false;
    delete t;
    return true;
}
