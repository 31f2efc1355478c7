// The status page and the held results: labels and a table that follow GatewayStatus.

#include "ui/StatusPage.h"

#include "app/GatewayStatus.h"
#include "order/FrmMain.h"
#include "order/LocalFormat.h"
#include "shell/UnitSprachwechsel.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace korvel {

namespace {

// The texts of the form's language, read again only when the language changes.
class Texts {
public:
    explicit Texts(TFormMain& form)
        : form_(form)
    {
    }
    // Loads the LanguageTexts for the form's current Sprache on first use and whenever Sprache
    // differs from the cached code, then looks up the number. For example, after a switch from one
    // language code to another, the next call builds new texts.
    QString operator()(int number)
    {
        if (!texts_ || code_ != form_.Sprache) {
            code_ = form_.Sprache;
            texts_ = std::make_unique<LanguageTexts>(code_);
        }
        return texts_->text(number);
    }

private:
    TFormMain& form_;
    QString code_;
    std::unique_ptr<LanguageTexts> texts_;
};

QString timeText(const QDateTime& at, const QLocale& locale, const QString& none)
{
    // An invalid time shows the caller's placeholder text instead.
    return at.isValid() ? LocalDateTimeText(at, locale) : none;
}

// Serves the held results in six columns: order, position, link and device, litres, age, reason
// text. Its rows are a copy of status_.held(), refreshed on each status change.
class HeldResultsModel : public QAbstractTableModel {
public:
    static constexpr int kAgeColumn = 4;

    HeldResultsModel(TFormMain& form, GatewayStatus& status, QObject* parent)
        : QAbstractTableModel(parent)
        , form_(form)
        , status_(status)
        , texts_(form)
    {
        // When the row count is unchanged and non-empty, the new rows replace the old ones in
        // place and are compared pairwise. Any field other than the age changed means the whole
        // row is repainted; only a changed age text means only the age cell is. Any other count,
        // or an empty list, resets the model.
        connect(&status_, &GatewayStatus::changed, this, [this] {
            // The same rows ageing: their cells change, the selection stays.
            // The same rows: only cells whose text changed are repainted (ages move on by the
            // minute), so a second without change costs no drawing.
            if (status_.held().size() == rows_.size() && !rows_.empty()) {
                // std::exchange stores the new rows and hands back the old ones for the
                // comparison.
                const std::vector<HeldResult> old = std::exchange(rows_, status_.held());
                for (int row = 0; row < rowCount(); ++row) {
                    const HeldResult& a = old[size_t(row)];
                    const HeldResult& b = rows_[size_t(row)];
                    // Example: the same row with ageSeconds going from 120 to 121 emits nothing
                    // when FormatAge gives the same text for both.
                    if (!sameAsShown(a, b))
                        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
                    else if (FormatAge(a.ageSeconds) != FormatAge(b.ageSeconds))
                        emit dataChanged(index(row, kAgeColumn), index(row, kAgeColumn), {Qt::DisplayRole});
                }
                return;
            }
            beginResetModel();
            rows_ = status_.held();
            endResetModel();
        });
        // Initial fill, without signals, since no view is attached yet.
        rows_ = status_.held();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only display text is given, and rows past the copy's end return nothing.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const HeldResult& r = rows_[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return r.order;
        case 1:
            return r.position;
        case 2:
            // A "UDP" link shows as "WLAN " plus the device; any other shows device and point,
            // e.g. device 3, point 2 gives "DVX 3 / 2".
            return r.link == QLatin1String("UDP") ? QStringLiteral("WLAN ") + r.device
                                                  : QStringLiteral("DVX %1 / %2").arg(r.device, r.point);
        case 3:
            return FormatQuantity(r.litres, form_.Locale) + QStringLiteral(" l");
        case 4:
            return FormatAge(r.ageSeconds);
        default:
            // const_cast is needed because Texts may reload its cache while being read.
            return const_cast<HeldResultsModel*>(this)->texts_(HeldReasonTextNumber(r.reason));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Vertical headers are 1-based row numbers.
        if (orientation == Qt::Vertical)
            return section + 1;
        // Column captions are texts 3710, 3720 and so on up to 3760 for section 5.
        return const_cast<HeldResultsModel*>(this)->texts_(3710 + 10 * section);
    }

private:
    // Compares every field except ageSeconds; the age is checked separately by its formatted text.
    static bool sameAsShown(const HeldResult& a, const HeldResult& b)
    {
        return a.order == b.order && a.position == b.position && a.point == b.point && a.device == b.device &&
               a.link == b.link && a.litres == b.litres && a.reason == b.reason;
    }

    TFormMain& form_;
    GatewayStatus& status_;
    Texts texts_;
    std::vector<HeldResult> rows_;
};

}  // namespace

// Fills twelve caption/value label pairs from status.figures() and the form's texts, once now and
// again on each status change. The Texts cache and the row list are held in shared pointers, so
// they live as long as the connected lambda.
QGroupBox* BuildStatusGroup(TFormMain& form, GatewayStatus& status, QWidget* parent)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QStringLiteral("GroupBoxStatus"));
    auto* layout = new QFormLayout(box);
    layout->setLabelAlignment(Qt::AlignLeft);
    auto texts = std::make_shared<Texts>(form);
    struct Row {
        int caption;
        const char* name;
        QLabel* captionLabel = nullptr;
        QLabel* value = nullptr;
    };
    // The order here must match the values array below: values[i] goes to row i.
    auto rows = std::make_shared<std::vector<Row>>(std::vector<Row>{
        {1110, "StatusManager"},
        {1120, "StatusOrderService"},
        {1130, "StatusDataServices"},
        {1140, "StatusUpdateEnd"},
        {1150, "StatusLine"},
        {1160, "StatusControllers"},
        {1170, "StatusPollCycle"},
        {1180, "StatusWlanUnits"},
        {1190, "StatusWlanMessage"},
        {1200, "StatusHeld"},
        {1210, "StatusDispensings"},
        {1220, "StatusAdminPassword"},
    });
    for (Row& row : *rows) {
        row.captionLabel = new QLabel(box);
        row.value = new QLabel(box);
        // Each value label is named after its row, e.g. "StatusHeld".
        row.value->setObjectName(QString::fromLatin1(row.name));
        row.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(row.captionLabel, row.value);
    }
    const auto show = [&form, &status, box, texts, rows] {
        Texts& t = *texts;
        box->setTitle(t(1100));
        box->setToolTip(t(1101));
        const StatusFigures& f = status.figures();
        const QLocale& locale = form.Locale;
        const QString none = t(1300);
        const QString yes = t(1230);
        const QString no = t(1240);
        QStringList dispensings;
        for (const LastDispensing& d : f.lastDispensings)
            dispensings << QStringLiteral("%1  %2  %3 l")
                               .arg(timeText(d.at, locale, QStringLiteral("?")), d.order,
                                    FormatQuantity(d.litres, locale));
        // An empty port shows the "none" text. A port that is set but not open gets text 1280 in
        // parentheses after it.
        QString line = f.line.port.isEmpty() ? none : f.line.port;
        if (!f.line.port.isEmpty() && !f.line.open)
            line += QStringLiteral(" (") + t(1280) + QLatin1Char(')');
        const QString values[] = {
            f.managerAddress.isEmpty() ? t(1270) : f.managerAddress,
            f.orderServiceLoggedIn ? yes : no,
            QString::number(f.dataServices),
            timeText(f.lastUpdateEnd, locale, t(1320)),
            line,
            t(1290).arg(f.line.online).arg(f.line.lost),
            f.line.lastCycleMs < 0 ? t(1320)
                                   : QStringLiteral("%1 ms (%2)")
                                         .arg(f.line.lastCycleMs)
                                         .arg(f.line.lastCycleEnd.time().toString(QStringLiteral("hh:mm:ss"))),
            t(1330).arg(f.wlanUnits),
            f.lastWlanMessage.isEmpty() ? t(1320) : f.lastWlanMessage,
            f.heldResults == 0 ? none : t(1310).arg(f.heldResults).arg(FormatAge(f.oldestHeldSeconds)),
            dispensings.isEmpty() ? t(1320) : dispensings.join(QLatin1Char('\n')),
            f.adminPasswordSet ? t(1250) : t(1260),
        };
        for (size_t i = 0; i < rows->size(); ++i) {
            (*rows)[i].captionLabel->setText(t((*rows)[i].caption));
            (*rows)[i].value->setText(values[i]);
        }
        // A held result is money waiting: the row stands out while there is one.
        (*rows)[9].value->setStyleSheet(f.heldResults > 0 ? QStringLiteral("color: #b00020; font-weight: bold;")
                                                          : QString());
    };
    QObject::connect(&status, &GatewayStatus::changed, box, show);
    show();
    return box;
}

// Shows a caption and a table of held results. The model is owned by the table. On each status
// change the caption is re-read, and the columns are refitted when needed.
QWidget* BuildHeldResultsTab(TFormMain& form, GatewayStatus& status)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(page);
    caption->setObjectName(QStringLiteral("LabelHeldResults"));
    layout->addWidget(caption);
    auto* table = new QTableView(page);
    table->setObjectName(QStringLiteral("TableHeldResults"));
    auto* model = new HeldResultsModel(form, status, table);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    if (auto* corner = table->findChild<QAbstractButton*>())
        corner->setText(QStringLiteral("#"));  // names the select-all corner for screen readers
    layout->addWidget(table, 1);
    auto texts = std::make_shared<Texts>(form);
    // Fitting the columns measures every cell: only when the rows or the language change.
    auto show = [&form, caption, table, texts, rows = -1, language = QString()]() mutable {
        caption->setText((*texts)(3770));
        // rows starts at -1, so the first call always fits the columns.
        if (rows != table->model()->rowCount() || language != form.Sprache) {
            rows = table->model()->rowCount();
            language = form.Sprache;
            table->resizeColumnsToContents();
        }
    };
    // With the page as context, the connection ends when the page is destroyed.
    QObject::connect(&status, &GatewayStatus::changed, page, show);
    show();
    return page;
}

}  // namespace korvel
