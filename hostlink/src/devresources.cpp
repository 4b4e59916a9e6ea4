// Layouts and strings of the device selection dialog, the file page and the move-control sheet.
#include "devresources.h"

#include "hostlinkres.h"

#include "winport.h"

#include <iterator>

namespace {

using winport::DialogTemplate;

// Holds the dialog layouts and the message texts as plain data built into the code, and hands both
// out as vectors. Layouts are assembled anew on each call, while the texts sit in one constant
// table that is copied out, so nothing here changes at run time and the two functions at the end
// can be called in any order. Dialog code meets this data only through numeric ids: a control's
// id, class and styles must suit the member bound to it, and a text's placeholders must suit the
// arguments its user formats into it.
constexpr DWORD kTab = WS_TABSTOP;
// BS_OWNERDRAW is a button type and not a flag to add to others: the button paints nothing itself
// and its owner draws it. Combining it with BS_DEFPUSHBUTTON would lose the default type, because
// both share the low bits of the style.
constexpr DWORD kBitmapButton = kTab | BS_OWNERDRAW;

// Each layout is filled in as a local value and then copied into the result, so its items must be
// complete before the push_back. Positions and sizes are in dialog units, which scale with the
// dialog's font, and the order of the items is also the Tab order.
std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    // The list styles carry behaviour that CDlgUSBDevSlct relies on. LVS_REPORT gives the five
    // columns, LVS_SINGLESEL keeps the choice to one row, and LVS_SHOWSELALWAYS keeps that row
    // visibly chosen when the focus moves to OK. Without LVS_EDITLABELS no name could be typed
    // over a row and OnEndLabelEdit would not run. The margin is 7 units: the list ends at 7 + 316
    // = 323 of 330, and so does Cancel at 273 + 50.
    DialogTemplate slct{IDD_DEV_SELECT, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 330, 160, {}};
    slct.items = {
        {IDC_DEV_LIST, "SysListView32", "",
         kTab | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | WS_BORDER, 7, 7, 316, 110},
        {IDC_DEV_STATUS, "Static", "", 0, 7, 122, 316, 10},
        {IDOK, "Button", "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 220, 139, 50, 14},
        {IDCANCEL, "Button", "Cancel", kTab | BS_PUSHBUTTON, 273, 139, 50, 14},
    };
    all.push_back(slct);

    // WS_CHILD with DS_CONTROL lets the layout sit inside a parent window and take part in its Tab
    // order. The list has no LVS_SINGLESEL, so several files can be selected at once. The buttons
    // form a grid of two columns and three rows: 28 wide every 36 units from x 256, and 24 high
    // every 30 units from y 8. The right column ends at 292 + 28 = 320, level with the status line
    // at 8 + 312.
    DialogTemplate files{IDD_PAGE_FILEMAN, "", WS_CHILD | DS_CONTROL, 0, 0, 330, 150, {}};
    files.items = {
        {IDC_FILE_LIST, "SysListView32", "", kTab | LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 8, 8, 240, 120},
        {IDC_FILE_TRANSFER, "Button", "TRANSFER", kBitmapButton | WS_GROUP, 256, 8, 28, 24},
        {IDC_FILE_START, "Button", "START", kBitmapButton, 292, 8, 28, 24},
        {IDC_FILE_PAUSE, "Button", "PAUSE", kBitmapButton, 256, 38, 28, 24},
        {IDC_FILE_LOAD, "Button", "LOAD", kBitmapButton, 292, 38, 28, 24},
        {IDC_FILE_FORMAT, "Button", "FORMAT", kBitmapButton, 256, 68, 28, 24},
        {IDC_FILE_DELETE, "Button", "DELETE", kBitmapButton, 292, 68, 28, 24},
        {IDC_FILE_STATUS, "Static", "", 0, 8, 134, 312, 10},
    };
    all.push_back(files);
    return all;
}

// Placeholders must keep their order and types, since callers pass matching arguments. ProbeStep
// formats the waiting text with the device's place and ten times its tick count, then appends the
// failure bits in hex: device 2 at tick 35 without type and report gives "Device 2 waits for an
// answer (350 ms): 0a", hence the trailing space. Machine names are looked up as
// IDS_MACHINE_TYPE_NAME + type, so type 4 finds "Slot" and those ids must stay consecutive. The
// first six rows reuse button ids as string ids. Reasons in lower case without a full stop are
// worded to fit inside another sentence.
const winport::StringTableEntry kStrings[] = {
    {IDC_FILE_LOAD, "Read the file list"},
    {IDC_FILE_FORMAT, "Format the controller's disk"},
    {IDC_FILE_TRANSFER, "Send a file (Ctrl: update the controller)"},
    {IDC_FILE_START, "Start the selected job"},
    {IDC_FILE_PAUSE, "Pause or resume"},
    {IDC_FILE_DELETE, "Delete the selected files"},
    {IDS_FILE_COL_NAME, "File"},
    {IDS_FILE_COL_SIZE, "Size"},
    {IDS_FILE_COL_DATE, "Date"},
    {IDS_FILE_SIZE, "%dKB"},
    {IDS_FILE_REPORT_31, "Working: %d %d %d"},
    {IDS_FILE_SENT, "Sent %d KB"},
    {IDS_FILE_READING, "Reading file %d"},
    {IDS_FILE_SUMMARY, "%d files, %d KB"},
    {IDS_DEV_COL_NAME, "Name"},
    {IDS_DEV_COL_ID, "Identity"},
    {IDS_DEV_COL_TYPE, "Type"},
    {IDS_DEV_COL_SIZE, "Working area"},
    {IDS_MACHINE_TYPE_NAME + 0, "Engraver"},
    {IDS_MACHINE_TYPE_NAME + 1, "Laser"},
    {IDS_MACHINE_TYPE_NAME + 2, "Cutter"},
    {IDS_MACHINE_TYPE_NAME + 3, "Plat"},
    {IDS_MACHINE_TYPE_NAME + 4, "Slot"},
    {IDS_MACHINE_TYPE_NAME + 5, "Power laser"},
    {IDS_MACHINE_TYPE_NAME + 6, "Folder"},
    {IDS_DEV_PROBE_WAIT, "Device %d waits for an answer (%d ms): "},
    {IDS_DEV_PROBE_DONE, "All devices have answered"},
    {IDS_FILE_FINISHED, "Transfer finished"},
    {IDS_FILE_REPORT_6, "The controller's disk has changed"},
    {IDS_FILE_FORMAT_ASK, "Format the controller's disk? Every file on it is lost."},
    {IDS_FILE_DELETE_ASK, "Delete the selected files?"},
    {IDS_FILE_DELETE_ASK_NAMED, "Delete the selected files?\r\n\r\n%s"},
    {IDS_PORT_USB, "USB"},
    {IDS_PORT_DRIVE, "Drive"},
    {IDS_DEV_COL_PORT, "Port"},
    {IDS_FILE_UPDATE_ASK, "Update the controller's program?"},
    {IDS_FILE_REPORT_32, "Job %d ended"},
    {IDS_FILE_REPORT_32B, "Job stopped"},
    {IDS_FILE_UPDATE_OK, "The controller's program was updated"},
    {IDS_FILE_UPDATE_FAIL, "The controller's program could not be updated"},
    {IDS_PORT_NET, "Network"},
    {IDS_FILE_NOT_NOW, "The controller cannot do this now"},
    {IDS_FILE_FW_NOT_NOW, "Firmware cannot be sent in the controller's present state"},
    {IDS_FILE_NET_ERROR, "The network transfer failed"},
    {IDS_FILE_NET_ERROR2, "The network transfer was broken off"},
    {IDS_FILE_PATH_BAR, "The file's path cannot hold \"|\": %s\r\n\r\nRename the file or its folder."},
    {IDS_FILE_NAME_UNFIT,
     "The controller cannot take the file name %s as it is: at most %d characters%s.\r\n\r\n"
     "Nothing was sent or deleted. Rename the file."},
    {IDS_FILE_REPLACE_ASK, "The controller stores the job %s as %s.\r\n\r\n%s\r\n\r\nSend it?"},
    {IDS_FILE_REPLACE_LISTED, "The job %s now on the controller (%u bytes, %s) will be replaced."},
    {IDS_FILE_REPLACE_MAYBE, "A job of that name on the controller, if there is one, will be replaced."},
    {IDS_FILE_LIST_PARTIAL, " The controller holds too many jobs to list them all."},
    {IDS_FILE_LIST_UNREAD, " The controller's list could not be read."},
    {IDS_FILE_NOT_SENT, "%s was not sent: the controller keeps its job %s"},
    {IDS_FILE_NOT_ASKED,
     "%s was not sent: the controller may hold a job %s, and nobody could be asked to replace it"},
    {IDS_DEV_NOT_CONNECTED, "No controller is connected"},
    {IDS_FILE_LIST_BUSY, "The list was not refreshed: the controller is running a job or taking a file. Try "
                         "again when it has ended."},
    {IDS_FILE_LIST_PENDING, "The list was not refreshed: the controller is still answering another request. "
                            "Try again in a moment."},
    {IDS_FILE_LIST_NO_LINK, "The list was not refreshed: the link to the controller is not open."},
    {IDS_FILE_DELETE_REFUSED, "%s was not deleted: %s."},
    {IDS_FILE_DELETE_UNCONFIRMED,
     "The controller did not confirm the delete of %s: %s. The list shows whether the job is still stored."},
    {IDS_FILE_WHY_BUSY, "the controller is running a job or taking a file"},
    {IDS_FILE_WHY_PENDING, "the controller is still answering another request"},
    {IDS_FILE_WHY_NO_LINK, "the link to the controller is not open"},
    {IDS_FILE_WHY_LOST, "a block of the controller's answer was lost or came out of order"},
    {IDS_FILE_WHY_NO_ANSWER, "the controller did not answer"},
    {IDS_FILE_WHY_STOPPED, "the controller's answer stopped before its end"},
    {IDS_FILE_WHY_LINK_ENDED, "the link to the controller ended"},
    {IDS_FILE_LIST_INCOMPLETE, "The list is incomplete: %s; %d jobs are shown."},
    {IDS_FILE_STORED_NOT_STARTED, "%s was stored, not started: %s."},
    {IDS_FILE_NOT_STARTED, "%s was not started: %s."},
    {IDS_FILE_WHY_START_NO_ANSWER, "the controller did not confirm the start"},
    {IDS_FILE_WHY_START_PENDING, "the controller had not answered the start sent before"},
    {IDS_FILE_WHY_START_TEXT, "the start command cannot carry the job's name"},
    {IDS_FILE_DELETE_UPLOADING,
     "Nothing was deleted: a job is being sent to the controller. Delete again when the transfer has ended."},
    {IDS_FILE_DELETE_WORKING,
     "Nothing was deleted: the controller is running a job. Delete again when the job has ended."},
    {IDS_FILE_FW_REFUSED,
     "The firmware was not sent: the link to the controller is not open, or it is taking another file."},
    {IDS_FILE_WHY_REFUSED, "the controller did not take the request"},
    {IDS_FILE_WHY_NOT_LISTED, "the controller's list no longer holds it. Load the list again"},
    {IDS_FILE_NOT_PAUSED, "%s was not paused: %s."},
    {IDS_FILE_NOT_CANCELLED, "%s was not cancelled: %s."},
    {IDS_FILE_WHY_PAUSE_NO_ANSWER, "the controller did not confirm the pause"},
    {IDS_FILE_WHY_CANCEL_NO_ANSWER, "the controller did not confirm the cancel"},
    {IDS_FILE_RUNNING_JOB, "The running job"},
    {IDS_FILE_WHY_JOB_CHANGED,
     "the controller's job of that name is no longer the one the row showed: its size or date has changed"},
    {IDS_FILE_WHY_JOB_GONE, "the controller no longer holds it: it was deleted or renamed since the list was "
                            "shown"},
    {IDS_FILE_WHY_JOB_UNSEEN, "the list read just now is incomplete (%s) and does not show it"},
    {IDS_FILE_WHY_JOB_UNCHECKED, "the controller's list could not be read to find it (%s)"},
    {IDS_FILE_LIST_COMING, "The list is being read from the controller; the rows are refreshed when it has "
                           "come."},
    {IDS_FILE_MARK_INCOMPLETE, " (incomplete list)"},
    {IDS_FILE_MARK_NOT_READ, " (list not read again)"},
    {IDS_FILE_LIST_NOT_AFTER,
     "The list was not read again: %s. The rows shown may not be the controller's jobs."},
    {IDS_PORT_NET_DRIVE, "Network drive"},
    {IDS_DEV_NONE_CHOSEN, "No device is chosen: choose one in the list, or Cancel."},
    {IDS_DEV_CHOSEN_GONE, "%s has left the network and is no longer chosen."},
    {IDS_MOVECTRL_CAPTION, "Controller"},
};

} // namespace

namespace hostlink {

// Gives other source files access to Templates, which is local to this one. The caller owns the
// returned vector and may change it without affecting later calls.
std::vector<winport::DialogTemplate> DeviceTemplates() {
    return Templates();
}

// Copies the whole table, so a row added to kStrings is included without a count to keep in step.
std::vector<winport::StringTableEntry> DeviceStrings() {
    // The two pointers mark a range: the vector gets one element for each table row, not two
    // elements made from the pointers.
    return {std::begin(kStrings), std::end(kStrings)};
}

} // namespace hostlink
