#pragma once
// The main window: the form's pages as tabs, the five-panel status bar, the tray icon.
// It only shows the form's models and hands the user's actions to the form's handlers.

#include <QMainWindow>
#include <QMap>

#include <functional>

class QLabel;
class QSystemTrayIcon;
class QTabWidget;

namespace korvel {

class GatewayStatus;
class TControl;
class TFormMain;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(TFormMain&)>;

    explicit MainWindow(TFormMain& form, QWidget* parent = nullptr);

    // Replaces the content of a page (a later part's own page); call before show().
    void setPageBuilder(TControl* page, PageBuilder builder);
    QTabWidget* tabs() const { return tabs_; }
    // The figures of the status page and the held results (refreshed while shown).
    GatewayStatus& status() const { return *status_; }
    // Builds the pages; called by show() if not done before.
    void buildPages();
    // Brings the window to the front (a second start asked for it).
    void raiseWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createStatusBar();
    void createTray();
    void syncPages();
    void hideToTray();

    TFormMain& form_;
    QTabWidget* tabs_;
    QList<QLabel*> panels_;
    GatewayStatus* status_;
    QLabel* heldWarning_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMap<TControl*, PageBuilder> builders_;
    QList<TControl*> builtPages_;
    bool closing_ = false;
};

}  // namespace korvel
