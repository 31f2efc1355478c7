#pragma once
// The network picture of the gateway tab: it moves while the order service is logged in.

#include <QLabel>

namespace korvel {

class TFormMain;

QLabel* BindNetworkPicture(TFormMain& form, QWidget* parent);

}  // namespace korvel
