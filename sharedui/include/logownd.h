// The start-up window: a picture shown for a given time while a small sprite flies from its lower left
// corner to the upper right and a sound plays. It goes when its time is up, on Enter or on a click, and
// deletes itself, so its owner keeps no pointer to it.
#pragma once

#include "rasterdib.h"
#include "sharedui_api.h"
#include "winport.h"

inline constexpr UINT LOGO_TIMER = 1;
inline constexpr UINT LOGO_STEP_MS = 500;
inline constexpr int LOGO_STORE_SIZE = 64; // the background store under the sprite, pixels

class SHAREDUI_API CLogoWnd : public CWnd {
    DECLARE_DYNAMIC(CLogoWnd)
public:
    // Loads the picture from picturePath and the sprite image "v1.bmp" and mask "v2.bmp" from its folder
    // (the path up to its last backslash); a file that cannot be opened or read leaves its handle null.
    CLogoWnd(CString& picturePath, int durationMs);
    ~CLogoWnd() override;

    HDIB m_hPicture = nullptr;
    int m_nDuration = 0; // ms
    int m_nElapsed = 0;  // ms shown so far
    HDIB m_hSprite = nullptr;
    HDIB m_hMask = nullptr;
    int m_nSpriteWidth = 0, m_nSpriteHeight = 0; // pixels, 0 until first drawn
    CBitmap m_bmpBack;                           // the screen under the sprite
    int m_nSpriteX = 0, m_nSpriteY = 0;          // client pixels
    int m_bLanded = 0;
    int m_bAnimate = 1;
    CString m_strSound; // played when the window is made; empty for none
    CString m_strText1, m_strText2;
    MCI_OPEN_PARMS m_mciOpen{};
    MCI_PLAY_PARMS m_mciPlay{};

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The mask combined with AND, then the image with OR, at (x, y) in w x h; nothing without both.
    void DrawSprite(CDC* dc, int x, int y, int w, int h);
    void RestoreBackground(CDC* dc);
    void SaveBackground(CDC* dc);
    void PlaceSprite(CDC* dc, int x, int y, int size);
};
