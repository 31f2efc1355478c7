#pragma once
// Widgets that show a control model and pass the user's actions back to it. Each widget
// follows its model's caption, hint, visibility and enabled state from then on.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

namespace korvel {

class ListView;
class TButton;
class TCheckBox;
class TComboBox;
class TControl;
class TEdit;
class TMemo;

QLabel* BindLabel(TControl* control, QWidget* parent);
QPushButton* BindButton(TButton* control, QWidget* parent);
QCheckBox* BindCheckBox(TCheckBox* control, QWidget* parent);
QComboBox* BindComboBox(TComboBox* control, QWidget* parent);
QLineEdit* BindEdit(TEdit* control, QWidget* parent);
QGroupBox* BindGroupBox(TControl* control, QWidget* parent);
// A radio group: a titled box with one radio button per item, in a row or a column.
QGroupBox* BindRadioGroup(TComboBox* control, QWidget* parent, Qt::Orientation orientation = Qt::Vertical);
// A memo keeps its view where it is while the model appends without scrolling.
QPlainTextEdit* BindMemo(TMemo* control, QWidget* parent);
QTreeView* BindListView(ListView* list, QWidget* parent);

}  // namespace korvel
