// The start-up window.
//
// Animation, one step per 500 ms tick (W, H the client size):
//   - during the first half of the duration (2 x elapsed < duration), with t = 2 x elapsed / duration,
//     the sprite sits at x = (W - 128) t, y = H - (H - 80) t - 16, sized 48 t + 16 square: it grows from
//     16 to 64 pixels while it flies from the lower left corner to the upper right;
//   - at the first step of the second half it lands at (W - 128, 64), 64 pixels square;
//   - once elapsed reaches the duration the window goes.
// Before the sprite moves, the screen it covered is put back from the background store; before it is
// drawn, the screen under its new place is kept there.
#include "logownd.h"
#include "wholenumber.h"

namespace {

constexpr UINT VK_ENTER_KEY = 13;
constexpr int SPRITE_MARGIN = 128; // the sprite's right edge keeps this far from the client's
constexpr int LANDED_Y = 64;

HDIB LoadPicture(const CString& path) {
    CFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return nullptr;
    return setBMPDIBData(file);
}

} // namespace

IMPLEMENT_DYNAMIC(CLogoWnd, CWnd)

BEGIN_MESSAGE_MAP(CLogoWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CLogoWnd::CLogoWnd(CString& picturePath, int durationMs) : m_nDuration(durationMs) {
    m_hPicture = LoadPicture(picturePath);
    const CString folder = picturePath.Left(picturePath.ReverseFind('\\') + 1);
    m_hSprite = LoadPicture(folder + "v1.bmp");
    m_hMask = LoadPicture(folder + "v2.bmp");
}

CLogoWnd::~CLogoWnd() {
    for (HDIB dib : {m_hPicture, m_hSprite, m_hMask})
        if (dib)
            GlobalFree(dib);
}

int CLogoWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(LOGO_TIMER, LOGO_STEP_MS, nullptr);
    if (!m_strSound.IsEmpty()) {
        m_mciOpen.lpstrDeviceType = reinterpret_cast<LPCSTR>((DWORD_PTR)MCI_DEVTYPE_WAVEFORM_AUDIO);
        m_mciOpen.lpstrElementName = m_strSound;
        if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_WAIT,
                           reinterpret_cast<DWORD_PTR>(&m_mciOpen)) == 0) {
            m_mciPlay.dwFrom = 0;
            mciSendCommand(m_mciOpen.wDeviceID, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&m_mciPlay));
        }
    }
    const CSize size = DIBSizes(m_hPicture);
    MoveWindow(0, 0, size.cx, size.cy);
    CClientDC dc(this);
    m_bmpBack.CreateCompatibleBitmap(&dc, LOGO_STORE_SIZE, LOGO_STORE_SIZE);
    return 0;
}

void CLogoWnd::DrawSprite(CDC* dc, int x, int y, int w, int h) {
    if (!m_hSprite || !m_hMask || w <= 0 || h <= 0)
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, w, h);
    CBitmap* old = mem.SelectObject(&bitmap);
    DrawDIB(mem.m_hDC, 0, 0, w, h, m_hMask);
    dc->BitBlt(x, y, w, h, &mem, 0, 0, SRCAND);
    DrawDIB(mem.m_hDC, 0, 0, w, h, m_hSprite);
    dc->BitBlt(x, y, w, h, &mem, 0, 0, SRCPAINT);
    mem.SelectObject(old);
}

void CLogoWnd::RestoreBackground(CDC* dc) {
    if (m_nSpriteWidth <= 0 || !m_bAnimate || !m_bmpBack.m_hObject)
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_bmpBack);
    dc->BitBlt(m_nSpriteX, m_nSpriteY, m_nSpriteWidth, m_nSpriteHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

void CLogoWnd::SaveBackground(CDC* dc) {
    if (!m_bmpBack.m_hObject)
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_bmpBack);
    mem.BitBlt(0, 0, m_nSpriteWidth, m_nSpriteHeight, dc, m_nSpriteX, m_nSpriteY, SRCCOPY);
    mem.SelectObject(old);
}

void CLogoWnd::PlaceSprite(CDC* dc, int x, int y, int size) {
    m_nSpriteX = x, m_nSpriteY = y;
    m_nSpriteWidth = m_nSpriteHeight = size;
    if (!m_bAnimate)
        return;
    SaveBackground(dc);
    DrawSprite(dc, x, y, size, size);
}

void CLogoWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    DrawDIB(dc.m_hDC, 0, 0, client.Width(), client.Height(), m_hPicture);
    if (m_nSpriteWidth > 0)
        DrawSprite(&dc, m_nSpriteX, m_nSpriteY, m_nSpriteWidth, m_nSpriteHeight);
    CenterWindow(CWnd::GetDesktopWindow());
}

void CLogoWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != LOGO_TIMER) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    m_nElapsed += (int)LOGO_STEP_MS;
    CRect client;
    GetClientRect(client);
    const int W = client.Width(), H = client.Height();
    if (2 * m_nElapsed < m_nDuration) {
        MSG queued;
        if (::PeekMessage(&queued, m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
            return;
        const double t = 2.0 * m_nElapsed / m_nDuration;
        CClientDC dc(this);
        RestoreBackground(&dc);
        PlaceSprite(&dc, WholeWithin<int>((W - SPRITE_MARGIN) * t, WHOLE_TRUNCATE, 0),
                    WholeWithin<int>((H - (H - 80) * t) - 16, WHOLE_TRUNCATE, 0),
                    WholeWithin<int>(48 * t + 16, WHOLE_TRUNCATE, 0));
    } else if (!m_bLanded) {
        CClientDC dc(this);
        RestoreBackground(&dc);
        PlaceSprite(&dc, W - SPRITE_MARGIN, LANDED_Y, LOGO_STORE_SIZE);
        m_bLanded = 1;
    }
    if (m_nElapsed >= m_nDuration)
        DestroyWindow();
}

void CLogoWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_ENTER_KEY)
        DestroyWindow();
    else
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLogoWnd::OnLButtonDown(UINT, CPoint) {
    DestroyWindow();
}

void CLogoWnd::OnDestroy() {
    CWnd::OnDestroy();
    if (m_strSound.IsEmpty())
        return;
    MCI_GENERIC_PARMS generic{};
    mciSendCommand(m_mciOpen.wDeviceID, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
    mciSendCommand(m_mciOpen.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
}

void CLogoWnd::OnNcDestroy() {
    KillTimer(LOGO_TIMER);
    CWnd::OnNcDestroy();
    delete this;
}
