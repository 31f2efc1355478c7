// Logging in the order service at start-up (order intake).

#include "order/FrmMain.h"

namespace korvel {

void TFormMain::OrderServiceAnmelden()
{
    WriteLog(QStringLiteral("RVL-DLL:qov3_32w.dll RVLX-DLL:qovx32.dll"));
    if (!ports_.orderService) {
        OService = false;
        return;
    }
    ServiceLogin login;
    login.LDId = QStringLiteral("PLAX_00000");
    login.LDLoc = DLOCValue;
    login.LInfo = QStringLiteral("Oelmanagement Deutsche Braxwell");
    login.LDebug = CheckBoxDebugRVL->Checked();
    OService = ports_.orderService->OrderServiceStart(login);
}

}  // namespace korvel
