// Per-thread message queues, sent calls across threads and timers (see msgqueue.h for the rules).
#include "winport/msgqueue.h"
#include "winport/clock.h"
#include "winport/thread.h"
#include "window_internal.h"

#include <algorithm>

namespace winport::detail {

// One call from another thread, shared by the sender and the receiving queue. result and done are
// guarded by the sender's queue lock, not the receiver's. Holding the sender's queue here keeps it
// alive until the answer is delivered.
struct SentItem {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;       // ms
    ULONGLONG due;     // 64-bit tick
    TIMERPROC proc;
};

// The message state of one thread, guarded by m. Other threads add to posted, sent and timers and
// signal cv; messages are taken out by the owning thread.
struct ThreadQueue {
    std::mutex m;
    std::condition_variable cv;
    DWORD threadId = 0;
    // Tested under m before something is posted or sent, so nothing can be added after QueueHolder
    // has collected the leftovers.
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    // Quitting is a flag and not an entry in posted, which lets messages posted earlier or later
    // be taken before WM_QUIT.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    // Depth of nested calls from other threads now running; above 0 InSendMessage is true.
    int inSend = 0;
    MSG last{};
    UINT_PTR nextThreadTimerId = 1;
};

namespace {

// Never destroyed: a detached thread may end (and drop its queue here) while the process runs its exit.
std::mutex& QueuesLock() {
    static auto* m = new std::mutex;
    return *m;
}
// Weak pointers, so this table does not keep the queue of an ended thread alive.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& Queues() {
    static auto* queues = new std::map<DWORD, std::weak_ptr<ThreadQueue>>;
    return *queues;
}

// Completes the sent calls that a thread leaves behind when it ends, so their senders do not wait forever.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder() {
        if (!q)
            return;
        // The calls are moved out under this queue's lock and completed after it is released,
        // because completing one needs the sender's lock. Holding two queue locks at once could
        // deadlock two threads that end or send together. The senders get the initial result 0.
        std::deque<std::shared_ptr<SentItem>> orphans;
        {
            std::lock_guard<std::mutex> g(q->m);
            q->alive = false;
            orphans.swap(q->sent);
        }
        for (auto& item : orphans) {
            std::lock_guard<std::mutex> g(item->sender->m);
            item->done = true;
            item->sender->cv.notify_all();
        }
        std::lock_guard<std::mutex> g(QueuesLock());
        Queues().erase(q->threadId);
    }
};
thread_local QueueHolder t_queue;

// The returned pointer keeps the queue alive after the window lock is released. It is null when
// the window is unknown.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hwnd);
    return r ? r->queue : nullptr;
}

// No filter accepts everything. The climb goes on through WS_CHILD windows only, so a popup owned
// by the filter window does not count as its descendant.
bool IsSelfOrDescendant(HWND filter, HWND hwnd) {
    if (!filter)
        return true;
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h = hwnd; h; ) {
        if (h == filter)
            return true;
        WindowRecord* r = Find(h);
        if (!r || !(r->style & WS_CHILD))
            return false;
        h = r->parent;
    }
    return false;
}

// The range 0 to 0 means no filter, as in GetMessage.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Runs the calls other threads sent to this one; called without the queue lock.
int RunSentCalls(ThreadQueue& q) {
    int n = 0;
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> g(q.m);
            if (q.sent.empty())
                return n;
            // Calls are taken one at a time and run without the lock, since the handler may post,
            // send or pump and so come back to this queue.
            item = q.sent.front();
            q.sent.pop_front();
            ++q.inSend;
        }
        LRESULT r = Dispatch(item->hwnd, item->msg, item->wParam, item->lParam);
        {
            std::lock_guard<std::mutex> g(q.m);
            --q.inSend;
        }
        {
            // done is set under the sender's lock, the one its wait uses, so the wake-up cannot
            // slip in between its test and its sleep.
            std::lock_guard<std::mutex> g(item->sender->m);
            item->result = r;
            item->done = true;
        }
        item->sender->cv.notify_all();
        ++n;
    }
}

// A visible window of this thread that needs painting, or null.
HWND FindWindowToPaint(const ThreadQueue& q, HWND filter) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // The record's invalid flag is only read here. DispatchMessage clears it once the window has
    // handled WM_PAINT.
    for (auto* r : AllRecords()) {
        if (r->invalid && r->queue.get() == &q && !r->destroying && r->created) {
            if (filter && !IsSelfOrDescendant(filter, r->hwnd))
                continue;
            if (::IsWindowVisible(r->hwnd) && !r->minimized)
                return r->hwnd;
        }
    }
    return nullptr;
}

// Takes the next message by the queue's order; false when there is none. Sent calls must have been run.
bool TakeMessage(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    // The order is posted messages, then WM_QUIT, WM_PAINT and WM_TIMER, each one looked at only
    // if nothing before it fits the filters.
    std::unique_lock<std::mutex> lk(q.m);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        // A message without a window passes only when there is no window filter. The filter test
        // takes the window lock while q.m is held, so code holding the window lock must not take a
        // queue's m, or two threads could deadlock.
        if (InRange(it->message, lo, hi) && (it->hwnd == nullptr ? filter == nullptr : IsSelfOrDescendant(filter, it->hwnd))) {
            *out = *it;
            if (remove)
                q.posted.erase(it);
            return true;
        }
    }
    if (q.quit && InRange(WM_QUIT, lo, hi)) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q.quitCode, 0, GetTickCount(), {0, 0}};
        if (remove)
            q.quit = false;
        return true;
    }
    lk.unlock();
    if (InRange(WM_PAINT, lo, hi)) {
        // WM_PAINT is made up on demand and has no entry to remove; it comes back until the window
        // is no longer invalid.
        if (HWND h = FindWindowToPaint(q, filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
            return true;
        }
    }
    lk.lock();
    if (InRange(WM_TIMER, lo, hi)) {
        ULONGLONG now = GetTickCount64();
        Timer* best = nullptr;
        // The timer that has been due longest goes first; for equal times the one set earlier in
        // the list wins.
        for (auto& t : q.timers)
            if (t.due <= now && IsSelfOrDescendant(filter, t.hwnd) && (!best || t.due < best->due))
                best = &t;
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, GetTickCount(), {0, 0}};
            // The next time counts from now, so missed periods merge into one message: a 100 ms
            // timer due at 1000 and taken at 1350 fires once and is next due at 1450.
            if (remove)
                best->due = now + best->period;
            return true;
        }
    }
    return false;
}

ULONGLONG NextTimerDue(ThreadQueue& q) {
    std::lock_guard<std::mutex> g(q.m);
    ULONGLONG due = kNoDeadline;
    for (auto& t : q.timers)
        due = std::min(due, t.due);
    return due;
}

// Shared by GetMessage (wait true, the message is removed) and PeekMessage (flags decide on
// removal). Sent calls run first on each turn, even if no message is then found.
bool GetOrPeek(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool wait) {
    auto q = CurrentQueue();
    for (;;) {
        RunSentCalls(*q);
        if (TakeMessage(*q, msg, hwnd, lo, hi, !wait ? (flags & PM_REMOVE) != 0 : true)) {
            std::lock_guard<std::mutex> g(q->m);
            // Remembered for GetMessageTime and GetMessagePos, also when the message was only
            // peeked at.
            q->last = *msg;
            return true;
        }
        if (!wait)
            return false;
        std::unique_lock<std::mutex> lk(q->m);
        // The wait must end when the earliest timer falls due, because timers make no entry in the
        // queue that could wake it.
        ULONGLONG due = kNoDeadline;
        for (auto& t : q->timers)
            due = std::min(due, t.due);
        WaitUntilTick(lk, q->cv, due, [&] { return !q->sent.empty() || !q->posted.empty() || q->quit; });
    }
}

} // namespace

// The queue is made on a thread's first call and lives until the thread ends. Until then
// PostThreadMessage cannot find the thread and returns FALSE.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue.q) {
        t_queue.q = std::make_shared<ThreadQueue>();
        t_queue.q->threadId = GetCurrentThreadId();
        std::lock_guard<std::mutex> g(QueuesLock());
        Queues()[t_queue.q->threadId] = t_queue.q;
    }
    return t_queue.q;
}

// Finds the queue through the window's record, so it must run while the record still exists. The
// same holds for ForgetWindowInQueue.
void DropTimersOf(HWND hwnd) {
    auto q = QueueOfWindow(hwnd);
    if (!q)
        return;
    std::lock_guard<std::mutex> g(q->m);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
}

// Removes the window's timers and posted messages, so none is later delivered for a dead handle.
// Calls already sent to it stay queued, as their senders wait for an answer.
void ForgetWindowInQueue(HWND hwnd) {
    auto q = QueueOfWindow(hwnd);
    if (!q)
        return;
    std::lock_guard<std::mutex> g(q->m);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                    q->posted.end());
}

} // namespace winport::detail

using namespace winport::detail;

// A window of the same thread is called directly, ahead of whatever is posted. For another thread
// the call is queued and this thread waits until it has been answered or the receiver has ended.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto target = QueueOfWindow(hWnd);
    if (!target)
        return 0;
    auto self = CurrentQueue();
    if (target == self)
        return Dispatch(hWnd, Msg, wParam, lParam);
    auto item = std::make_shared<SentItem>(SentItem{hWnd, Msg, wParam, lParam, 0, false, self});
    {
        std::lock_guard<std::mutex> g(target->m);
        if (!target->alive)
            return 0;
        target->sent.push_back(item);
    }
    target->cv.notify_all();
    for (;;) {
        // Calls sent to this thread are run while it waits. If A sends to B and B's handler sends
        // back to A, A answers here and both go on. Posted messages stay where they are.
        RunSentCalls(*self);
        std::unique_lock<std::mutex> lk(self->m);
        // The answer may have come during RunSentCalls, so it is tested before sleeping.
        if (item->done)
            return item->result;
        self->cv.wait(lk, [&] { return item->done || !self->sent.empty(); });
        if (item->done)
            return item->result;
    }
}

BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto target = QueueOfWindow(hWnd);
    if (!target)
        return FALSE;
    if (target == CurrentQueue()) {
        Dispatch(hWnd, Msg, wParam, lParam);
        return TRUE;
    }
    // For another thread the notice becomes a posted message: it waits its turn behind earlier
    // ones, and InSendMessage does not count it.
    return PostMessage(hWnd, Msg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Without a window the message goes to the calling thread's own queue.
    std::shared_ptr<ThreadQueue> q = hWnd ? QueueOfWindow(hWnd) : CurrentQueue();
    if (!q)
        return FALSE;
    {
        std::lock_guard<std::mutex> g(q->m);
        if (!q->alive)
            return FALSE;
        q->posted.push_back(MSG{hWnd, Msg, wParam, lParam, GetTickCount(), {0, 0}});
    }
    q->cv.notify_all();
    return TRUE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q;
    {
        // The table lock covers the lookup only. Locking the weak pointer gives a queue that stays
        // valid afterwards, or null if the thread has just ended.
        std::lock_guard<std::mutex> g(QueuesLock());
        auto it = Queues().find(idThread);
        if (it != Queues().end())
            q = it->second.lock();
    }
    if (!q)
        return FALSE;
    {
        std::lock_guard<std::mutex> g(q->m);
        if (!q->alive)
            return FALSE;
        q->posted.push_back(MSG{nullptr, Msg, wParam, lParam, GetTickCount(), {0, 0}});
    }
    q->cv.notify_all();
    return TRUE;
}

// Calling it again before the quit is taken just replaces the exit code.
void PostQuitMessage(int nExitCode) {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    q->quit = true;
    q->quitCode = nExitCode;
    q->cv.notify_all();
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    // The waiting form returns only with a message, so the result can be ignored here.
    GetOrPeek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, true);
    return lpMsg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    return GetOrPeek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, false) ? TRUE : FALSE;
}

// Returns when a sent call, a posted message or a quit is there, or when the earliest timer falls
// due; it takes nothing from the queue.
BOOL WaitMessage() {
    auto q = CurrentQueue();
    std::unique_lock<std::mutex> lk(q->m);
    ULONGLONG due = winport::kNoDeadline;
    for (auto& t : q->timers)
        due = std::min(due, t.due);
    winport::WaitUntilTick(lk, q->cv, due, [&] { return !q->sent.empty() || !q->posted.empty() || q->quit; });
    return TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
    // Key-down messages of printable keys become WM_CHAR, as the keyboard layout would make them.
    if (lpMsg->message != WM_KEYDOWN)
        return FALSE;
    UINT vk = (UINT)lpMsg->wParam;
    char ch = 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // Letter key codes equal the capitals, so without shift 'A' becomes 'a' by moving it to the
    // lower-case range. Digits come out the same with or without shift.
    if (vk >= 'A' && vk <= 'Z')
        ch = shift ? (char)vk : (char)(vk - 'A' + 'a');
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
        ch = (char)vk;
    else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
        ch = (char)vk;
    if (!ch)
        return FALSE;
    // Posted, not sent, so the character arrives after the key-down has been dispatched and after
    // messages already waiting.
    PostMessage(lpMsg->hwnd, WM_CHAR, (WPARAM)(unsigned char)ch, lpMsg->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    // A timer with its own procedure is called directly and its window sees no WM_TIMER. This
    // comes before the window test because a thread timer has no window.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    LRESULT r = Dispatch(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    if (lpMsg->message == WM_PAINT) {
        // A handler that painted nothing would be asked again at once; the window counts as painted.
        std::lock_guard<std::recursive_mutex> g(Lock());
        // Looked up again because the handler may have destroyed the window.
        if (WindowRecord* rec = Find(lpMsg->hwnd))
            rec->invalid = rec->erase = false;
    }
    return r;
}

BOOL InSendMessage() {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return q->inSend > 0;
}

LONG GetMessageTime() {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return (LONG)q->last.time;
}

DWORD GetMessagePos() {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return (DWORD)MAKELONG(q->last.pt.x, q->last.pt.y);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    auto q = QueueOfWindow(hWnd);
    if (lpdwProcessId)
        *lpdwProcessId = q ? GetCurrentProcessId() : 0;
    // threadId is set before the queue becomes known to other threads and does not change, so it
    // is read without the lock.
    return q ? q->threadId : 0;
}

// The timer is kept in the queue of the window's thread and fires there, whichever thread sets it.
// Setting the same window and id again restarts it with the new period and procedure.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<ThreadQueue> q = hWnd ? QueueOfWindow(hWnd) : CurrentQueue();
    if (!q)
        return 0;
    uElapse = std::max<UINT>(uElapse, USER_TIMER_MINIMUM);
    std::lock_guard<std::mutex> g(q->m);
    // A timer without a window ignores the id passed in and gets a fresh one, so it never replaces
    // an earlier timer.
    if (!hWnd)
        nIDEvent = q->nextThreadTimerId++;
    ULONGLONG due = GetTickCount64() + uElapse;
    for (auto& t : q->timers) {
        if (t.hwnd == hWnd && t.id == nIDEvent) {
            t.period = uElapse;
            t.due = due;
            t.proc = lpTimerFunc;
            return hWnd ? 1 : nIDEvent;
        }
    }
    q->timers.push_back(Timer{hWnd, nIDEvent, uElapse, due, lpTimerFunc});
    q->cv.notify_all();
    // 0 means failure, so a window timer with id 0 reports 1. KillTimer still needs the id 0.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    // A timer without a window can be stopped only on the thread that set it, since the calling
    // thread's queue is searched.
    std::shared_ptr<ThreadQueue> q = hWnd ? QueueOfWindow(hWnd) : CurrentQueue();
    if (!q)
        return FALSE;
    std::lock_guard<std::mutex> g(q->m);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == q->timers.end())
        return FALSE;
    q->timers.erase(it);
    // A WM_TIMER already taken from the queue cannot be recalled, as on Windows; none is queued ahead.
    return TRUE;
}

// Offers the message to the window, then to each parent up to and including the first window that
// is not a child. The first one to return true ends the walk, and the message must not be
// dispatched.
BOOL AfxPreTranslateMessage(MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h;) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(pMsg))
            return TRUE;
        // Taken after PreTranslateMessage, so that user code does not run under the window lock.
        // If it destroyed the window, Find gives null and the walk stops.
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(h);
        if (!r || !(r->style & WS_CHILD))
            break;
        h = r->parent;
    }
    return FALSE;
}

BOOL AfxPumpMessage() {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    if (!AfxPreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

namespace winport {

// The result counts messages taken and the sent calls run by the loop itself. Due timers and
// paints are handled too, so idle means that nothing is ready now, not that no timer is set.
int PumpUntilIdle() {
    int n = 0;
    MSG msg;
    auto q = CurrentQueue();
    for (;;) {
        n += RunSentCalls(*q);
        {
            std::lock_guard<std::mutex> g(q->m);
            // Posted messages are still handled after a quit, but paints and timers are not, and
            // the quit stays pending.
            if (q->quit && q->posted.empty())
                return n;
        }
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            return n;
        // Reached when, for example, a sent call run inside PeekMessage asks to quit after the
        // test above.
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam); // left for the caller's loop
            return n;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ++n;
    }
}

int PumpFor(DWORD ms) {
    auto q = CurrentQueue();
    ULONGLONG end = GetTickCount64() + ms;
    int n = 0;
    for (;;) {
        // Pumping comes before the time test, so PumpFor(0) still handles what is ready.
        n += PumpUntilIdle();
        if (QuitPending())
            return n;
        ULONGLONG now = GetTickCount64();
        if (now >= end)
            return n;
        // Time moves in steps to the next timer or the end, whichever is nearer. With a 100 ms
        // timer set at the start, PumpFor(250) on the fake clock steps to 100, 200 and 250, and
        // the timer fires twice.
        ULONGLONG next = std::min(NextTimerDue(*q), end);
        if (IsFakeClock()) {
            AdvanceClockTo(next);
        } else {
            std::unique_lock<std::mutex> lk(q->m);
            WaitUntilTick(lk, q->cv, next, [&] { return !q->sent.empty() || !q->posted.empty() || q->quit; });
        }
    }
}

// Only looks: the quit stays pending, and exitCode is left untouched when there is none.
bool QuitPending(int* exitCode) {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    if (exitCode && q->quit)
        *exitCode = q->quitCode;
    return q->quit;
}

} // namespace winport
