// What the axis page and the slot page share: the point-move distance list of "MoveCtrl.ini", the
// quick-move speed in the host profile, and the hold of a continuous move.
#pragma once

#include "jobupload.h"
#include "movecontinuous.h"

#include <initializer_list>
#include "winport.h"

class CUnitEdit;

namespace hostlink {

inline constexpr char kMoveDistSection[] = "POINT MOVE DIST";
inline constexpr char kMoveSpeedSection[] = "MOVESPEED";
inline constexpr char kMoveSpeedDefault[] = "100.0";
inline constexpr int kTypedDistMaxChars = 17;
inline constexpr UINT kPollTimer = 1;
inline constexpr UINT kPollMs = 100;

// Fills the box with the distances of "MoveCtrl.ini" (hundredths of a millimetre, in key order) shown in
// the user's length unit, each with its value as item data (a text that is no whole number from 1 to
// 65535 is left out); selects the middle one and makes it the
// distance (mm). Without distances the box stays empty and the distance as it was.
void FillMoveDistList(CComboBox& box, float& distance);
// Enter in the distance box: the typed text, a positive number in the user's unit (its label may follow),
// is the distance. An entry of the same value is selected; otherwise the value becomes a new entry at the
// top. FALSE (and a beep) for a text that is no positive number or too large for an entry; the list is
// picked from only by choosing an entry, never by the start of its text.
BOOL TakeTypedMoveDist(CComboBox& box, float& distance);
// The item's distance in mm (its data x 0.01), or FALSE without a selection.
BOOL SelectedMoveDist(CComboBox& box, float& distance);

// The quick-move speed of a machine type from the host profile ("%.2f" under "MOVESPEED"); a stored text
// that is no positive number reads as the default 100. Writing stores only a positive number; a write the
// profile refuses is told to the user (the speed stays in use).
float ReadMoveSpeed(const CString& machineName);
void WriteMoveSpeed(const CString& machineName, float speed);

// The highest jog speed (mm/s): the machine's maximum speed, or, while its parameters are unknown, the
// most a continuous-move command carries.
double MaxJogSpeed(CUSBDevCnnt* connection);
// True for a jog speed from 0.01 to MaxJogSpeed (no message).
bool JogSpeedFits(CUSBDevCnnt* connection, float speed);
// TRUE for a jog speed from 0.01 to MaxJogSpeed; otherwise the range message and FALSE. The message
// names the range in the unit the speed edit's text is in, each limit a number the edit takes typed back.
BOOL CheckJogSpeed(CUSBDevCnnt* connection, float speed, const CUnitEdit& speedEdit);
// The page's exchange followed by the speed check: what starting a continuous move and storing the speed
// need. FALSE (a message shown) when either refuses.
BOOL TakeJogSpeed(CWnd* page, CUSBDevCnnt* connection, const float& speed, const CUnitEdit& speedEdit);
// The pulses of mm on an axis for a move command. FALSE with a message when the count does not fit a
// command or the axis has no scale; FALSE without one when there is no connection.
BOOL MovePulses(CUSBDevCnnt* connection, tagHELD mm, BYTE axis, int32_t& pulses);
// The connection's MoveTo after the same check of all three coordinates; FALSE when refused or not sent.
BOOL CheckedMoveTo(CUSBDevCnnt* connection, tagHELD x, tagHELD y, tagHELD z, int mode);
// Moves one axis alone to the coordinate mm (position mode 3 machine, 2 from the origin) by a move of
// mode 5: the pulses of mm less those of the current position, so that it lands where MoveTo of mm
// lands. FALSE when the position is unknown, refused (a message, as MovePulses) or not sent.
BOOL CheckedMoveAxisTo(CUSBDevCnnt* connection, BYTE axis, tagHELD mm, int positionMode);

// Sends a record with the page window; 0 without an open connection.
int SendCommand(CUSBDevCnnt* connection, CWnd* window, tagCMDPARA& command);
// The stop {6}.
void SendStop(CUSBDevCnnt* connection, CWnd* window);
// The connection's pulses for mm on an axis; 0 without a connection or when they do not fit a command.
int PulsesOf(CUSBDevCnnt* connection, tagHELD mm, BYTE axis);
// What a page with a continuous hold does with its own messages, before it handles them: a lost capture
// ends a mouse hold with the stop; hiding the page, a mouse hold's release reaching the page itself, a
// command of its controls (button, list choice, edit left) and a spin end any hold with it. TRUE when the
// message ended a hold: a move button's command must then start nothing.
BOOL HoldWindowMessage(ContinuousHold& hold, CUSBDevCnnt* connection, CWnd* page, UINT message, WPARAM wParam,
                       LPARAM lParam);
// Ends a hold with the stop; nothing without a hold.
void EndHold(ContinuousHold& hold, CUSBDevCnnt* connection, CWnd* page);
// TRUE when the window is one of the page's items of these ids or lies inside one.
BOOL IsItemOf(CWnd* page, HWND window, std::initializer_list<int> ids);
// An item's rectangle in the page's client coordinates; empty when there is no such item.
CRect ItemRect(CWnd* page, int id);

// round(speed x 100), the continuous-move value.
int32_t SpeedValue(float speed);
// The work state as the pages compare it (paused counted as idle).
int PageWorkState(CUSBDevCnnt* connection);

// A tool tip's text request (ANSI or wide), answered by the palette bar's shared handler: the string
// whose id is the tool's control id, cut to 79 characters, in the request's buffer.
BOOL FillToolTipText(NMHDR* pNMHDR, LRESULT* pResult);

} // namespace hostlink
