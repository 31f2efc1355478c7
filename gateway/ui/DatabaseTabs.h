#pragma once
// The pages of the local database: dispensing data, products, operators; and the
// password change group of the settings page.

#include <QWidget>

class QGroupBox;

namespace korvel {

class AdminLogin;
class TFormMain;

QWidget* BuildDispensingTab(TFormMain& form);
QWidget* BuildProductsTab(TFormMain& form);
QWidget* BuildOperatorsTab(TFormMain& form);
QGroupBox* BuildPasswordChangeGroup(AdminLogin& admin, QWidget* parent);

} // namespace korvel
