// The Windows layer in one include: every part of the system includes this header.
// Each concern keeps its own header below; add a new one under its section.
#pragma once

// ---- base types
#include "winport/wintypes.h"

// ---- strings, code page, collections, objects
#include "winport/lasterror.h"
#include "winport/codepage.h"
#include "winport/textfit.h"
#include "winport/cstring.h"
#include "winport/trace.h"
#include "winport/object.h"
#include "winport/collections.h"
#include "winport/extension.h"
#include "winport/stringtable.h"

// ---- files, archives, paths, INI files, global memory
#include "winport/paths.h"
#include "winport/exceptions.h"
#include "winport/file.h"
#include "winport/archive.h"
#include "winport/ini.h"
#include "winport/globalmem.h"

// ---- kernel: time, threads, locks, mappings, loading, processes, drives
#include "winport/lasterror.h"
#include "winport/clock.h"
#include "winport/timeutil.h"
#include "winport/handle.h"
#include "winport/thread.h"
#include "winport/sync.h"
#include "winport/filehandle.h"
#include "winport/mapping.h"
#include "winport/process.h"
#include "winport/module.h"
#include "winport/drives.h"

// ---- sockets
#include "winport/winsock.h"

// ---- windows, messages, dialogs, controls, resources
#include "winport/winmsg.h"
#include "winport/msgmap.h"
#include "winport/msgqueue.h"
#include "winport/wnd.h"
#include "winport/controls.h"
#include "winport/ownerdraw.h"
#include "winport/listctrl.h"
#include "winport/commctrls.h"
#include "winport/resources.h"
#include "winport/dialog.h"
#include "winport/ddx.h"
#include "winport/winapp.h"
#include "winport/scripted_user.h"
#include "winport/propsheet.h"
#include "winport/document.h"
#include "winport/frame.h"
#include "winport/print.h"
#include "winport/miniframe.h"
#include "winport/keyboard.h"
#include "winport/propgrid.h"
#include "winport/shell.h"

// ---- drawing, GDI objects, fonts, bitmaps
#include "winport/gdiobj.h"
#include "winport/font.h"
#include "winport/fontenum.h"
#include "winport/glyph.h"
#include "winport/dc.h"
#include "winport/dib.h"
#include "winport/png.h"
#include "winport/windc.h"
#include "winport/wgl.h"

// ---- window regions (shaped windows, for layouts that clip children) and icons drawn into a DC
#include "winport/windowregion.h"
#include "winport/icondraw.h"

// ---- controls drawn by their parent on WM_DRAWITEM
#include "winport/ownerdrawlist.h"
#include "winport/menu.h"
#include "winport/mci.h"
#include "winport/registry.h"

// ---- mouse presses of the scriptable user, routed by capture as real ones are
#include "winport/mouseinput.h"

// ---- bitmap buttons and tool tips
#include "winport/bitmapbutton.h"
#include "winport/tooltip.h"

// ---- system parameters and tree label editing
#include "winport/sysparams.h"

// ---- the caret and the input method
#include "winport/caret.h"
#include "winport/ime.h"
