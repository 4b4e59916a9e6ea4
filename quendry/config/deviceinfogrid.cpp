/*
 * Turns a controller record into the rows of a property grid. Constant tables give every row its
 * two labels and a function that makes its text, and the same tables drive both the building of
 * the grid and the list of texts. Values are matched to grid items purely by position, so
 * BuildDeviceInfoGroups must have filled the grid before values are written, and its items must
 * keep the table order.
 */
#include "config/deviceinfogrid.h"

#include "netcncdriver/ratemeter.h"

#include <cstring>
#include <iterator>

namespace {

using TextOf = CString (*)(const CNC_PROFILE&);

// text is a plain function pointer, so the lambdas in the tables cannot capture anything; all they
// show has to come from the record passed in.
struct Row {
    const char* english;
    const char* chinese; // UTF-8 here, code page at run time
    TextOf text;
};

struct Group {
    const char* english;
    const char* chinese;
    const Row* rows;
    int count;
};

// A text field of the record up to its first zero, never past the field.
template <size_t N> CString FieldText(const char (&field)[N]) {
    // A field filled to its last byte has no closing zero; strnlen then stops at N and all N
    // characters are taken.
    return CString(field, (int)strnlen(field, N));
}

CString Unsigned(DWORD value) {
    CString s;
    s.Format("%lu", value);
    return s;
}

// The number is shown as stored, with no change of byte order and with leading zeros: 0x1A2B
// becomes "001A2B00" only if stored so, otherwise "00001A2B".
CString Hex8(DWORD value) {
    CString s;
    s.Format("%08lX", value);
    return s;
}

// Any nonzero result of the mask counts as set: status 6 with bit 4 gives "1", with bit 1 it gives
// "0".
CString Bit(DWORD status, DWORD bit) {
    return (status & bit) ? "1" : "0";
}

CString Rate(double bytesPerSecond) {
    CString s;
    // The cast is needed because Format takes variable arguments; the temporary string lives until
    // the call has ended.
    s.Format("%sB/s", (LPCTSTR)FormatByteRate(bytesPerSecond));
    return s;
}

// The owner port is kept as the controller sent it: a 16-bit value in network byte order.
DWORD PortFromNetworkOrder(DWORD stored) {
    // Swaps the two low bytes and drops anything above them: a stored 0x901F gives 0x1F00 + 0x90 =
    // 0x1F90, shown as 8080.
    return ((stored & 0xFF) << 8) | ((stored >> 8) & 0xFF);
}

const Row kOverview[] = {
    {"(Name)", "(设备名称)", [](const CNC_PROFILE& p) { return FieldText(p.name); }},
    {"(ID)", "(设备ID)", [](const CNC_PROFILE& p) { return Unsigned(p.xid); }},
    {"(Full SN)", "(全序列号)",
     [](const CNC_PROFILE& p) {
         CString s;
         s.Format("%lu %lu %lu %lu", p.did[0], p.did[1], p.did[2], p.did[3]);
         return s;
     }},
    {"(F/W)", "(固件版本)",
     [](const CNC_PROFILE& p) {
         CString s;
         // High and low byte are printed in decimal, the low one with at least two digits: 0x0105
         // gives "V1.05" and 0x0110 gives "V1.16".
         s.Format("V%d.%02d", (int)(p.version >> 8), (int)(p.version & 0xFF));
         return s;
     }},
    {"(Build)", "(编译日期)",
     [](const CNC_PROFILE& p) {
         // The date is packed as hexadecimal digits: 0x20120315 is 2012-03-15.
         CString s;
         s.Format("%04X-%02X-%02X", (unsigned)(p.buildDate >> 16), (unsigned)((p.buildDate >> 8) & 0xFF),
                  (unsigned)(p.buildDate & 0xFF));
         return s;
     }},
    {"(Model)", "(设备型号)", [](const CNC_PROFILE& p) { return FieldText(p.model); }},
};

// The rows made with Bit share the one status word; the connection row prints the separate state
// field as a number, not as 0 or 1.
const Row kStatus[] = {
    {"(Heads)", "(设备头数量)", [](const CNC_PROFILE& p) { return Unsigned(p.heads); }},
    {"(Upgrade)", "(升级模式)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_UPGRADE_MODE); }},
    {"(SD Card)", "(SD卡)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_SD_CARD); }},
    {"(U Flash)", "(U盘)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_USB_DRIVE); }},
    {"(Paused)", "(暂停状态)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_PAUSED); }},
    {"(Drive)", "(当前盘)", [](const CNC_PROFILE& p) { return FieldText(p.drive); }},
    {"(Working)", "(正在加工)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_WORKING); }},
    {"(Connect)", "(连接状态)", [](const CNC_PROFILE& p) { return Unsigned(p.state); }},
    {"(TxRate)", "(发送速率)", [](const CNC_PROFILE& p) { return Rate(p.sendRate); }},
    {"(RxRate)", "(接收速率)", [](const CNC_PROFILE& p) { return Rate(p.receiveRate); }},
};

// The two ports are treated differently: port is printed as it stands, while ownerPort has its
// bytes swapped first.
const Row kNetwork[] = {
    {"(MAC)", "(网卡地址)", [](const CNC_PROFILE& p) { return FieldText(p.mac); }},
    {"(DHCP)", "(DHCP)", [](const CNC_PROFILE& p) { return Unsigned(p.dhcp); }},
    {"(IP)", "(IP地址)", [](const CNC_PROFILE& p) { return Hex8(p.ip); }},
    {"(Subnet)", "(子网)", [](const CNC_PROFILE& p) { return Hex8(p.subnet); }},
    {"(Gateway)", "(网关)", [](const CNC_PROFILE& p) { return Hex8(p.gateway); }},
    {"(DNS)", "(DNS)", [](const CNC_PROFILE& p) { return Hex8(p.dns); }},
    {"(Port)", "(服务端口)", [](const CNC_PROFILE& p) { return Unsigned(p.port); }},
    {"(Owner)", "(连接主机)", [](const CNC_PROFILE& p) { return Hex8(p.ownerIP); }},
    {"(OwnerPort)", "(主机端口)",
     [](const CNC_PROFILE& p) { return Unsigned(PortFromNetworkOrder(p.ownerPort)); }},
    {"(Log)", "(日志)", [](const CNC_PROFILE& p) { return Unsigned(p.log); }},
};

// "(F/W)" is used here for a status bit and in kOverview for the version, so a label does not
// identify a row.
const Row kComponents[] = {
    {"(Logo)", "(图标)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_LOGO); }},
    {"(F/W)", "(工作代码)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_WORKING_CODE); }},
    {"(Font)", "(字库)", [](const CNC_PROFILE& p) { return Bit(p.status, CNC_STATUS_FONT_LIBRARY); }},
};

const Row kOem[] = {
    {"(Subtype)", "(设备子类)", [](const CNC_PROFILE& p) { return Hex8(p.type); }},
    {"(Vendor)", "(制造商)", [](const CNC_PROFILE& p) { return Hex8(p.factory); }},
    {"(Language)", "(语言)", [](const CNC_PROFILE& p) { return Unsigned(p.language); }},
    {"(Function)", "(功能字)", [](const CNC_PROFILE& p) { return Hex8(p.functions); }},
};

template <size_t N>
constexpr Group MakeGroup(const char* english, const char* chinese, const Row (&rows)[N]) {
    // The row count comes from the array type and cannot drift from the table. The group keeps a
    // pointer to the rows, which therefore have to outlive it, as the constant tables do.
    return Group{english, chinese, rows, (int)N};
}

// The order here is the order in the grid and in DeviceInfoTexts; moving a group moves both
// together.
const Group kGroups[] = {
    MakeGroup("Overview", "设备概况", kOverview), MakeGroup("Status", "设备状态", kStatus),
    MakeGroup("Network", "网络设置", kNetwork),   MakeGroup("Components", "设备组件", kComponents),
    MakeGroup("OEM", "设备定制", kOem),
};

// Ties the tables to the counts in the header: 5 groups and 6 + 10 + 10 + 3 + 4 = 33 items. Adding
// a row without raising the constant stops the build.
static_assert(std::size(kGroups) == kDeviceInfoGroupCount &&
              std::size(kOverview) + std::size(kStatus) + std::size(kNetwork) + std::size(kComponents) +
                      std::size(kOem) ==
                  kDeviceInfoItemCount);

CString Label(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh)); // an English label may hold a Chinese character
}

// The direct items of each top-level group, in display order.
template <class F> void ForEachItem(CMFCPropertyGridCtrl& grid, F&& visit) {
    for (int g = 0; g < grid.GetPropertyCount(); ++g) {
        CMFCPropertyGridProperty* group = grid.GetProperty(g);
        // Goes one level deep only; items nested below a row would not be visited and so would not
        // shift the positions.
        for (int i = 0; i < group->GetSubItemsCount(); ++i)
            visit(group->GetSubItem(i));
    }
}

} // namespace

// Adds to whatever the grid already holds, so a second call would append a second set of groups.
// The grid takes ownership of each group, and the group of its items, so nothing is deleted here.
void BuildDeviceInfoGroups(CMFCPropertyGridCtrl& grid, BOOL english) {
    for (const Group& g : kGroups) {
        auto* group = new CMFCPropertyGridProperty(Label(english, g.english, g.chinese));
        group->AllowEdit(FALSE);
        for (int i = 0; i < g.count; ++i) {
            // The empty string fixes the value's type as text. SetValue expects the same type
            // later, which is why numbers too are written as strings.
            auto* item = new CMFCPropertyGridProperty(Label(english, g.rows[i].english, g.rows[i].chinese),
                                                      COleVariant(""), nullptr);
            item->AllowEdit(FALSE);
            group->AddSubItem(item);
        }
        grid.AddProperty(group, TRUE, TRUE);
    }
}

// The rows and their labels stay, so the grid can be written again without being rebuilt.
void EmptyDeviceInfoValues(CMFCPropertyGridCtrl& grid) {
    ForEachItem(grid, [](CMFCPropertyGridProperty* item) { item->SetValue(COleVariant("")); });
}

// Needs no grid, and returns one text per table row, in group order: index 0 is the name, 6 the
// head count, 16 the MAC and 29 the subtype.
std::vector<CString> DeviceInfoTexts(const CNC_PROFILE& profile) {
    std::vector<CString> texts;
    texts.reserve(kDeviceInfoItemCount);
    for (const Group& g : kGroups)
        for (int i = 0; i < g.count; ++i)
            texts.push_back(g.rows[i].text(profile));
    return texts;
}

void WriteDeviceInfoValues(CMFCPropertyGridCtrl& grid, const CNC_PROFILE& profile) {
    const std::vector<CString> texts = DeviceInfoTexts(profile);
    size_t next = 0;
    // The counter runs on across groups, pairing the nth item with the nth text. Should the grid
    // hold more items than there are texts, the surplus keeps its old values; an empty grid is
    // left as it is.
    ForEachItem(grid, [&](CMFCPropertyGridProperty* item) {
        if (next < texts.size())
            item->SetValue(COleVariant(texts[next++]));
    });
}
