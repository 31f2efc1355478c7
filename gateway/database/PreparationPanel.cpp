/*
 * Runs the three preparation fills for operators, qualities and quality names from the panel's
 * buttons. Each button hands Run a table name and a call to its fill function. Run supplies a
 * progress callback that writes "table: done / total" into LabelProgress. It then writes the
 * outcome into LabelResult and the log. The panel starts hidden.
 */
#include "database/PreparationPanel.h"

#include "database/DatabasePreparation.h"

#include <QCoreApplication>

namespace korvel {

namespace {
// Used as a modulus on the rows done: events are processed at 0, 5, 10 and so on.
constexpr int kEventsEveryRows = 5;  // keeps the window responsive during the fill
}

PreparationPanel::PreparationPanel(DatabasePageContext context, QObject* parent)
    : QObject(parent)
    , PanelPreparation(new TControl(TControl::Kind::GroupBox, QStringLiteral("PanelPreparation"), 0, this))
    , ButtonUser(new TButton(QStringLiteral("ButtonUser"), 0, this))
    , ButtonQuality(new TButton(QStringLiteral("ButtonQuality"), 0, this))
    , ButtonQualityname(new TButton(QStringLiteral("ButtonQualityname"), 0, this))
    , LabelProgress(new TLabel(QStringLiteral("LabelProgress"), 0, this))
    , LabelResult(new TLabel(QStringLiteral("LabelResult"), 0, this))
    , context_(std::move(context))
{
    PanelPreparation->setVisible(false);
    ButtonUser->setCaption(QStringLiteral("User"));
    ButtonQuality->setCaption(QStringLiteral("Quality"));
    ButtonQualityname->setCaption(QStringLiteral("Qualityname"));
    connect(ButtonUser, &TButton::onClick, this, &PreparationPanel::ButtonUserClick);
    connect(ButtonQuality, &TButton::onClick, this, &PreparationPanel::ButtonQualityClick);
    connect(ButtonQualityname, &TButton::onClick, this, &PreparationPanel::ButtonQualitynameClick);
}

void PreparationPanel::Run(const QString& table,
                           const std::function<bool(const std::function<bool(int, int)>&, QString*)>& fill)
{
    if (!context_.databaseOpen())
        return;
    // table is captured by reference, which holds because fill is called and finished inside Run.
    // The callback always returns true.
    const auto progress = [this, &table](int done, int total) {
        LabelProgress->setCaption(QStringLiteral("%1: %2 / %3").arg(table).arg(done).arg(total));
        if (done % kEventsEveryRows == 0)
            QCoreApplication::processEvents();
        return true;
    };
    QString error;
    const bool ok = fill(progress, &error);
    // A failure shows the error after the table name; an empty error leaves just "T_USER: ".
    LabelResult->setCaption(ok ? table + QStringLiteral(": OK") : table + QStringLiteral(": ") + error);
    context_.log(QStringLiteral("Preparation %1: %2").arg(table, ok ? QStringLiteral("OK") : error));
}

void PreparationPanel::ButtonUserClick()
{
    Run(QStringLiteral("T_USER"), [this](const auto& progress, QString* error) {
        // context_.db is dereferenced only inside fill, which Run calls after its databaseOpen
        // check.
        return fillUsers(*context_.db, RowTransactions::Each, progress, error);
    });
}

void PreparationPanel::ButtonQualityClick()
{
    Run(QStringLiteral("T_QUALITY"), [this](const auto& progress, QString* error) {
        return fillQualities(*context_.db, RowTransactions::Each, progress, error);
    });
}

void PreparationPanel::ButtonQualitynameClick()
{
    Run(QStringLiteral("T_QUALITYNAME"), [this](const auto& progress, QString* error) {
        return fillQualityNames(*context_.db, RowTransactions::Each, progress, error);
    });
}

}  // namespace korvel
