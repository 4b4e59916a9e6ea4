// The message map of the notification sink shared by the connector tests.
#include "netcnconnector_sink.h"

BEGIN_MESSAGE_MAP(NotifySink, CWnd)
ON_MESSAGE(UM_CNC_NOTIFY, &NotifySink::OnNotify)
END_MESSAGE_MAP()
