#pragma once
// The pages of the local database: dispensing data, products, operators; and the
// password change group of the settings page.

#include <QWidget>

class QDateEdit;
class QGroupBox;

namespace korvel {

class AdminLogin;
class PreparationPanel;
class TDateTimePicker;
class TFormMain;

QWidget* BuildDispensingTab(TFormMain& form);
// The refused releases with their period and export.
QWidget* BuildRefusalTab(TFormMain& form);
// A date field showing a picker model; the user's choice goes back to it.
QDateEdit* BindDatePicker(TDateTimePicker* picker, QWidget* parent);
QWidget* BuildProductsTab(TFormMain& form);
QWidget* BuildOperatorsTab(TFormMain& form);
QGroupBox* BuildPasswordChangeGroup(AdminLogin& admin, QWidget* parent);
// The administrator login of the gateway page; it stays reachable while the
// configuration pages are locked.
QGroupBox* BuildAdminLoginGroup(TFormMain& form, QWidget* parent);
QGroupBox* BuildPreparationPanel(PreparationPanel& panel, QWidget* parent);

}  // namespace korvel
