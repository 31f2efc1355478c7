#pragma once
// The window "Aufträge": the services form's order list with its grid, status line, LED
// and two buttons. It appears and disappears with the form's Visible flag, and tells the
// form when it becomes or stops being the active window (the order list runs only then).

#include <QWidget>

class QLabel;
class QTableView;

namespace korvel {

class OrderGridModel;
class TFormVelmar;

class OrderListWindow : public QWidget {
    Q_OBJECT
public:
    // owner: the main window; the list opens 140 pixels below and 10 to the right of it.
    OrderListWindow(TFormVelmar& form, QWidget* owner = nullptr);

    QTableView* grid() const { return view_; }
    OrderGridModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followVisible();
    void syncColumns();
    void placeBesideOwner();

    TFormVelmar& form_;
    QWidget* owner_;
    QTableView* view_;
    OrderGridModel* model_;
    QLabel* led_;
    bool syncing_ = false;
};

}  // namespace korvel
