// The status page, the held results and the refusal tab in the window (offscreen), from a
// scripted run: a stored dispensing, two results held while the manager is gone, two
// refusals. Screenshots of the three in both languages go to the build folder.
#include "FormFixture.h"

#include "app/GatewayStatus.h"
#include "database/RefusalRecorder.h"
#include "database/ThreadExportData.h"
#include "order/LocalFormat.h"
#include "platform/Clock.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kScreenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/ui/screenshots/");

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class StatusViews : public FormFixture {
protected:
    // Fixed time used as the current time, so ages such as 2 h 05 min come out exact.
    QDateTime now{QDate(2026, 12, 13), QTime(10, 0, 0)};
    // Code reading the platform clock gets now for as long as the fixture lives.
    ScopedClock clock{[this] { return now; }};
    std::unique_ptr<MainWindow> window;

    void TearDown() override
    {
        window.reset();
        FormFixture::TearDown();
    }

    MainWindow& openWithScript(const char* language)
    {
        writeFile(SettingsFilePath(), QByteArray("[SPEECH]\nSpeech=") + language + "\n");
        createAndShow();
        // Network connected but the order service not logged in, which gives the held-result
        // reason the test expects.
        form->NETWORKCONNECTION = true;
        form->RVLNETWORKCONNECTION = false;
        // Serial line with 3 on line, 1 lost, a 212 ms cycle and a time one second before now,
        // matching StatusControllers and StatusPollCycle.
        serial.line = {QStringLiteral("/dev/ttyUSB0"), true, 3, 1, 212, now.addSecs(-1)};
        form->ListViewKordal.add("1", {"Kordal 1", "1", "013", "1.4", "127.0.0.1", "-61", "13.12.2026 09:58:12"});

        // A stored dispensing for order 4710; the export must finish within 30 s before the status
        // page counts it.
        form->StoreDispensing(3, "2", "1", 4.5, "013", "Motoröl", "0001", "4710", "131226", "0930", "7", "Hans", {});
        EXPECT_TRUE(form->ExportData().WaitForAll(30000));

        // Adds an undelivered result to ListViewActiveOrders with a time minutesAgo before now;
        // 125 minutes gives 2 h 05 min.
        const auto owed = [this](const QString& key, const QString& order, int minutesAgo, double litres) {
            form->ListViewActiveOrders.add(key, {order, LocalDateTimeText(now.addSecs(-60 * minutesAgo), form->Locale),
                                                 ShortestFloatText(litres, form->Locale), "013", "1", "Meier", "R", "3",
                                                 "3", "485", "", "", "2", "131226 0930"});
        };
        // 4711 is the older result, so it names the held warning and is the first row of the held
        // table.
        owed("23", "4711", 125, 4.5);
        owed("14", "4712", 3, 0.8);

        // One record serves both refusals; the second changes order, reason and device but keeps
        // position 0, point 2 and quality 023, which the CSV row then shows with link UDP.
        TOrderClass refused;
        refused.Auftragsnummer = "4713";
        refused.DispenserPosition = "0";
        refused.DispenserNummer = "5";
        refused.DispenserPoint = "2";
        refused.Quality = "023";
        refused.FreigabeGrund = "ADR [4][2] = Order 4713 Quality not available";
        form->RecordRefusal(refused, "485");
        refused.Auftragsnummer = "4714";
        refused.FreigabeGrund = "ADR [7][] = All orders refused";
        refused.DispenserNummer = "7";
        form->RecordRefusal(refused, "UDP");
        // The refusal audit writes in the background, so the test waits before the grid reads it.
        EXPECT_TRUE(form->RefusalAudit().WaitForAll(5000));

        window = std::make_unique<MainWindow>(*form);
        window->resize(1000, 620);
        window->show();
        processEvents();
        // Refreshed once explicitly, so the page shows the script's state before anything is read.
        window->status().refresh();
        return *window;
    }

    QWidget* page(TControl* sheet)
    {
        // Switches through the form's page control; the window's current tab must follow.
        form->PageControl1->setActivePage(sheet);
        processEvents();
        return window->tabs()->currentWidget();
    }
};

TEST_F(StatusViews, ScriptedRunInBothLanguages)
{
    QDir().mkpath(kScreenshots);
    for (const char* language : {"DE", "EN"}) {
        const bool german = QByteArray(language) == "DE";
        MainWindow& w = openWithScript(language);
        EXPECT_TRUE(w.status().running());

        QWidget* gateway = page(form->TabSheetGateway);
        const auto value = [gateway](const char* name) {
            auto* label = gateway->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("(missing)");
        };
        EXPECT_EQ(value("StatusManager"), german ? "wird per Broadcast gesucht" : "found by broadcast");
        EXPECT_EQ(value("StatusOrderService"), german ? "nicht angemeldet" : "not logged in");
        EXPECT_EQ(value("StatusControllers"), german ? "3 am Netz, 1 verloren" : "3 on line, 1 lost");
        EXPECT_TRUE(value("StatusPollCycle").startsWith("212 ms")) << value("StatusPollCycle").toStdString();
        EXPECT_EQ(value("StatusWlanMessage"), "13.12.2026 09:58:12");
        // Two held results; the age is that of 4711, 125 minutes as 2 h 05 min.
        EXPECT_EQ(value("StatusHeld"), german ? "2, das älteste seit 2 h 05 min" : "2, the oldest for 2 h 05 min");
        EXPECT_TRUE(value("StatusDispensings").contains("4710")) << value("StatusDispensings").toStdString();
        EXPECT_EQ(value("StatusAdminPassword"), german ? "nicht gesetzt" : "not set");
        EXPECT_TRUE(w.grab().save(kScreenshots + "status_" + language + ".png"));

        auto* warning = w.statusBar()->findChild<QLabel*>("LabelHeldWarning");
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->isVisible());
        EXPECT_TRUE(warning->text().endsWith("4711")) << warning->text().toStdString();

        QWidget* held = page(form->TabSheetHeldResults);
        auto* table = held->findChild<QTableView*>("TableHeldResults");
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->model()->rowCount(), 2);
        EXPECT_EQ(table->model()->index(0, 0).data().toString(), "4711");
        EXPECT_EQ(table->model()->index(0, 3).data().toString(), FormatQuantity(4.5, form->Locale) + " l");
        EXPECT_EQ(table->model()->index(0, 4).data().toString(), "2 h 05 min");
        EXPECT_EQ(table->model()->index(0, 5).data().toString(),
                  german ? "Werkstattnetz nicht verbunden oder nicht angemeldet"
                         : "Workshop network not connected or not logged in");
        EXPECT_TRUE(w.grab().save(kScreenshots + "held_results_" + language + ".png"));

        QWidget* refusals = page(form->TabSheetRefusals);
        auto* grid = refusals->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        // Both languages run on one data root: the second finds the first's refusals too.
        ASSERT_EQ(grid->model()->rowCount(), german ? 2 : 4);
        // 4714 was recorded last and is row 0.
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "4714");
        EXPECT_EQ(grid->model()->index(0, 8).data().toString(), "ADR [7][] = All orders refused");
        EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), german ? "Grund" : "Reason");
        EXPECT_TRUE(w.grab().save(kScreenshots + "refusals_" + language + ".png"));

        // Delivered results take the warning away at the next refresh.
        form->ListViewActiveOrders.clear();
        w.status().refresh();
        EXPECT_FALSE(warning->isVisible());

        form->CloseWithoutQuestion();
        window.reset();
        // The form is reset as well, so the next openWithScript builds a new one while the data
        // root stays.
        form.reset();
    }
}

TEST_F(StatusViews, RefusalExportWritesTheRowsShown)
{
    openWithScript("EN");
    // Headline on and separator item 1, which the expected header line shows as ';'.
    form->Refusals->CheckBoxHeadline->setChecked(true);
    form->ComboBoxSeparator->setItemIndex(1);
    form->Refusals->Refresh();
    const QString path = root.filePath("refusals.csv");
    // ExportTo returns the number of rows written, here the two refusals of this run.
    ASSERT_EQ(form->Refusals->ExportTo(path), 2);
    // Lines end in CR LF, and the split leaves an empty element after the last one; a header, two
    // rows and that element make at least 4.
    const QStringList lines = readFile(path).split("\r\n");
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Date;Time;Order;Position;Device;Point;Quality;Link;Reason;");
    // lines[2] must hold 4714's fields in order (order, position, device, point, quality, link,
    // reason), each followed by the separator, the last one too.
    EXPECT_TRUE(lines[2].contains(";4714;0;7;2;023;UDP;ADR [7][] = All orders refused;")) << lines[2].toStdString();
}

}  // namespace
