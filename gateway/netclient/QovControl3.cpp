// The order list control: construction, properties, activation and deactivation.

#include "netclient/QovControl3.h"

namespace korvel {

namespace {

// A name this long that is not already anchored gets the current folder in front.
constexpr int MinRelativeNameChars = 6;

// "C:x.ini", "./x", "\\x" and "/x" count as anchored, and any other name is relative.
bool isAnchored(const QString& path)
{
    return path.startsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('\\')) ||
           path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path.at(1) == QLatin1Char(':'));
}

}  // namespace

TQovControl3::TQovControl3(QObject* parent)
    : QObject(parent)
    , FTimer1(500, this)
    , FTimer2(5000, this)
{
    connect(&FTimer1, &Timer::onTimer, this, &TQovControl3::StatusTimerFired);
    connect(&FTimer2, &Timer::onTimer, this, &TQovControl3::QueryTimedOut);
}

TQovControl3::~TQovControl3()
{
    FTimer1.setEnabled(false);
    FTimer2.setEnabled(false);
    WriteColumnWidths();
    // The grid may outlive the control through its QPointer, and its handlers capture this, so
    // they are cleared before the control goes away.
    if (display_) {
        display_->OnKeyUp = nullptr;
        display_->OnMouseUp = nullptr;
        display_->OnMouseMove = nullptr;
    }
    EmptyOrderLists();
    FVehicleList.clear();
    DeleteAllResults();
    FOrderService = nullptr;
    FServInfoList.clear();
}

void TQovControl3::WriteLog(const QString& text) const
{
    if (log_)
        log_(text);
}

void TQovControl3::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // Clears the status line, the state text and the LED. After a successful INI read in mOrders,
    // it writes Dirty 0 and the state files, which the next activation reads as a normal stop, and
    // then logs the order service out.
    if (!active) {
        if (status_)
            status_->setCaption({});
        FQovState.clear();
        ShowLed(TLedColor::Gray);
        if (FInitDone && mode_ == TMode::mOrders) {
            FDirty = 0;
            WriteDirty();
            WriteStateFiles();
            if (FOrderService) {
                FOrderService->Logout();
                FOrderService->setActive(false);
            }
        }
        return;
    }
    try {
        // The INI file is read and the grid set up only while FInitDone is false; setIniFile
        // clears it again, so a changed file is read anew at the next activation.
        if (!FInitDone) {
            ReadIniFile();
            SetupGrid();
        }
        if (!FInitDone) {
            active_ = false;  // nothing runs without a valid INI file
            return;
        }
        // The service is activated and logged in before RestoreState. With QueryOnStart, vehicles
        // and then orders are queried; mHistory instead queries results with item "*" and limit 0.
        if (mode_ == TMode::mOrders) {
            if (FOrderService) {
                FOrderService->setActive(true);
                FOrderService->Login();
            }
            RestoreState();
            if (QueryOnStart) {
                QueryVehicle(QString());
                QueryOrder(QString(), -5);
            }
        } else if (QueryOnStart) {
            QueryResult(QString(), QStringLiteral("*"), 0);
        }
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("TQovControl3: activation: ") + QString::fromLocal8Bit(e.what()));
    }
}

QString TQovControl3::Address() const
{
    // While active, the order service's own address is reported; otherwise the stored one is.
    if (active_ && FOrderService)
        return FOrderService->Address();
    return address_;
}

void TQovControl3::setAddress(const QString& address)
{
    address_ = address;
    if (active_ && FOrderService)
        FOrderService->setAddress(address);
}

void TQovControl3::setDisplayAll(bool all)
{
    if (all == displayAll_)
        return;
    displayAll_ = all;
    // The other list's order is unknown, so it counts as unsorted; the selection cache and the row
    // count are renewed.
    curSorted_ = false;
    FSelOrderCache = -1;
    UpdateGridRows();
    InvalidateGrid();
}

void TQovControl3::setIniFile(const QString& path)
{
    QString name = path;
    // "Auftrag.ini" (11 characters) becomes "./Auftrag.ini"; "a.ini" (5) and "C:\x.ini" stay
    // unchanged.
    if (name.size() >= MinRelativeNameChars && !isAnchored(name))
        name = QStringLiteral("./") + name;
    iniPath_ = name;
    ini_ = korvel::IniFile(name);
    ini_.load();
    // The old services go with the new file. FOrderService is cleared before FServInfoList because
    // the entries own that service.
    FInitDone = false;
    FOrderService = nullptr;
    FServInfoList.clear();
}

void TQovControl3::setMode(TMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    SetupGrid();
}

void TQovControl3::setSaveDir(const QString& dir)
{
    saveDir_ = dir;
    // Ensures a trailing separator so that file names can be appended directly; an empty directory
    // stays empty.
    if (!saveDir_.isEmpty() && !saveDir_.endsWith(QLatin1Char('/')) && !saveDir_.endsWith(QLatin1Char('\\')))
        saveDir_ += QLatin1Char('/');
}

void TQovControl3::setTimeout(int ms)
{
    timeoutMs_ = ms;
    // The time-out is the interval of FTimer2, the query timer.
    FTimer2.setInterval(ms);
}

}  // namespace korvel
