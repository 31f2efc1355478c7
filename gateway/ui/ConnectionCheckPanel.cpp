/*
 * Builds the connection test group, a button over a read-only report of fixed height, and places
 * it on the gateway page. A click disables the button, shows the running text and starts a
 * ConnectionCheck parented to the group, using the config read at that moment. The check's
 * finished signal fills in the report, turns it red when the report is not ok, re-enables the
 * button and deletes the check. Texts come from a number lookup with English fallbacks, and the
 * captions are refreshed when the form's language label changes.
 */
#include "ui/ConnectionCheckPanel.h"

#include "order/FrmMain.h"
#include "shell/UnitSprachwechsel.h"
#include "ui/Tabs.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace korvel {

namespace {

// Text numbers in the language file; the button's tooltip uses kButtonText + 1.
constexpr int kTitleText = 1290;
constexpr int kButtonText = 1292;
constexpr int kRunningText = 1294;

// Falls back when there is no lookup, or when the lookup gives an empty text or the literal
// "Error". For example, if texts(1290) is "Error", the title is "Connection test".
QString textOr(const std::function<QString(int)>& texts, int number, const char* fallback)
{
    const QString t = texts ? texts(number) : QString();
    return t.isEmpty() || t == QLatin1String("Error") ? QString::fromLatin1(fallback) : t;
}

}  // namespace

QGroupBox* BuildConnectionCheckGroup(std::function<check::CheckConfig()> config, std::function<QString(int)> texts,
                                     QWidget* parent)
{
    auto* group = new QGroupBox(textOr(texts, kTitleText, "Connection test"), parent);
    group->setObjectName(QStringLiteral("ConnectionCheck"));
    auto* layout = new QVBoxLayout(group);
    auto* button = new QPushButton(textOr(texts, kButtonText, "Check connections"), group);
    button->setObjectName(QStringLiteral("ConnectionCheckButton"));
    // The fallback is empty, so the button has no tooltip when the language file has no text for
    // it.
    button->setToolTip(textOr(texts, kButtonText + 1, ""));
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    // The report scrolls inside the page, which has no room to grow.
    auto* result = new QPlainTextEdit(group);
    result->setObjectName(QStringLiteral("ConnectionCheckResult"));
    result->setReadOnly(true);
    result->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Nine lines of the fixed font plus 12 pixels for frame and margins.
    result->setFixedHeight(result->fontMetrics().lineSpacing() * 9 + 12);
    result->setVisible(false);
    layout->addWidget(result);

    // The button stays disabled until finished, so this group runs only one check at a time.
    QObject::connect(button, &QPushButton::clicked, group, [group, button, result, config, texts] {
        button->setEnabled(false);
        result->setVisible(true);
        result->setPlainText(textOr(texts, kRunningText, "Checking ..."));
        // Parented to the group, so a check still running when the group is destroyed goes with
        // it.
        auto* running = new check::ConnectionCheck(config(), group);
        QObject::connect(running, &check::ConnectionCheck::finished, group,
                         [running, button, result, texts](const check::CheckReport& report) {
                             // Unlike textOr, this maps "Error" and missing texts to an empty
                             // string and passes that on to DescribeReport.
                             const auto lookup = [&texts](int number) {
                                 const QString t = texts ? texts(number) : QString();
                                 return t == QLatin1String("Error") ? QString() : t;
                             };
                             result->setPlainText(check::DescribeReport(report, lookup).join(QLatin1Char('\n')));
                             result->setStyleSheet(report.ok() ? QString() : QStringLiteral("color: #b00020;"));
                             button->setEnabled(true);
                             // deleteLater, because this slot runs while the check is still
                             // emitting finished.
                             running->deleteLater();
                         });
        running->start();
    });
    return group;
}

void AddConnectionCheckToPage(QWidget& page, TFormMain& form, std::function<check::CheckConfig()> config)
{
    // Pages without a box layout get no group.
    auto* layout = qobject_cast<QBoxLayout*>(page.layout());
    if (!layout)
        return;
    // Reads form.Sprache on each call, so texts follow the current language; the form must outlive
    // the group.
    const auto texts = [&form](int number) { return Sprachtext(form.Sprache, number, QString()); };
    QGroupBox* group = BuildConnectionCheckGroup(std::move(config), texts, &page);
    // The page ends with a stretch; the group goes above it.
    const int at = layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem() ? layout->count() - 1
                                                                                            : layout->count();
    layout->insertWidget(at, group);
    // The language label is captioned anew whenever the language changes.
    QObject::connect(form.LabelLanguage, &TControl::changed, group, [group, texts] {
        group->setTitle(textOr(texts, kTitleText, "Connection test"));
        if (auto* button = group->findChild<QPushButton*>(QStringLiteral("ConnectionCheckButton"))) {
            button->setText(textOr(texts, kButtonText, "Check connections"));
            button->setToolTip(textOr(texts, kButtonText + 1, ""));
        }
    });
}

std::function<QWidget*(TFormMain&)> GatewayPageWithConnectionCheck(std::function<check::CheckConfig()> config)
{
    // config is moved into the builder and copied into each page it builds.
    return [config = std::move(config)](TFormMain& form) {
        QWidget* page = BuildGatewayTab(form);
        AddConnectionCheckToPage(*page, form, config);
        return page;
    };
}

}  // namespace korvel
