#pragma once
// The status page of the gateway tab and the held-results page: views of GatewayStatus.

#include <QWidget>

class QGroupBox;

namespace korvel {

class GatewayStatus;
class TFormMain;

QGroupBox* BuildStatusGroup(TFormMain& form, GatewayStatus& status, QWidget* parent);
QWidget* BuildHeldResultsTab(TFormMain& form, GatewayStatus& status);

}  // namespace korvel
