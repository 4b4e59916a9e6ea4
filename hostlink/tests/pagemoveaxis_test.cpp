#include "hostlinktest.h"
#include "pagemoveaxis.h"

namespace {

class AxisPage : public HostlinkTest {};

TEST_F(AxisPage, ShowsAndHomes) {
    CPageMoveAxis page;
    page.SetActiveUSBCnnt(&m_cnnt);
    Show(page);
    const size_t mark = Mark();
    winport::user::Click(&page, IDC_MOVE_HOME);
    ASSERT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_HOME)}));
}

} // namespace
