// The connection test's button on the gateway page, offscreen: the window stays live while
// the test runs, and the report with the failing layer and its hint appears under it, in the
// form's language. Screenshots go to the build folder.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "FormFixture.h"
#include "FreePort.h"

#include "app/CheckCommand.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "ui/ConnectionCheckPanel.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

// The button is clicked twice. The first run goes against a loopback peer whose book has one
// section. The second goes against an address nobody listens on. Each time the report text is
// checked once the button is enabled again.
TEST(ConnectionCheckPanel, ButtonRunsTheTestAndShowsTheReport)
{
    // The one section in this book is what the check's query reports as "1 order position" below.
    LoopbackPeer manager("[4711/1]\nOrderDId = QOVTXOM013\n");
    QString address = manager.address();
    // This port is free for both UDP and TCP, so the WLAN part of the check can bind it.
    const quint16 udp = korvel::testing::portFreeForUdpAndTcp();
    // The lambda captures address by reference. The reassignment before the second click only
    // reaches that run because the config is read again on each click, as the second half of the
    // test expects.
    const auto config = [&address, udp] {
        korvel::check::CheckConfig c;
        c.managerAddress = address;
        c.udpPort = udp;
        // Two seconds bound the TCP attempt of the failing run, which keeps it well inside the
        // 30000 ms the pump waits.
        c.connectMs = 2000;
        return c;
    };
    QWidget page;
    // The texts come from the "EN" language, so the group title and report lines are in English.
    QGroupBox* group = korvel::BuildConnectionCheckGroup(config, korvel::CheckTexts(QStringLiteral("EN")), &page);
    auto* button = group->findChild<QPushButton*>(QStringLiteral("ConnectionCheckButton"));
    auto* result = group->findChild<QPlainTextEdit*>(QStringLiteral("ConnectionCheckResult"));
    ASSERT_TRUE(button && result);
    EXPECT_EQ(group->title(), QStringLiteral("Connection test"));
    // The page is shown so that mouse clicks and painting reach the widgets offscreen.
    page.show();

    QTest::mouseClick(button, Qt::LeftButton);
    // The button stays disabled while a run is in progress. Its return to enabled is the only sign
    // of completion the pumps below wait for.
    EXPECT_FALSE(button->isEnabled()) << "one test at a time";
    // No events have been pumped yet, so only the placeholder text is visible right after the
    // click.
    EXPECT_EQ(result->toPlainText(), QStringLiteral("Checking ..."));
    // Events are pumped for at most 30000 ms until the run re-enables the button; on timeout the
    // test stops here.
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Workshop network: ok")))
        << result->toPlainText().toStdString();
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Query answered: 1 order position")))
        << result->toPlainText().toStdString();

    // The manager gone: the next click names the TCP layer, with its hint.
    address = QString::fromStdString(LoopbackPeer::randomAddress().address);
    // Same button and same result box: the second report replaces the first one's text.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Workshop network: fails at TCP connect")))
        << result->toPlainText().toStdString();
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Hint: the network manager takes no connection")))
        << result->toPlainText().toStdString();
}

// ---- On the gateway page of the main window ------------------------------------------------

namespace {

class GatewayPage : public korvel::test::FormFixture {};

}  // namespace

// The gateway page of the real main window carries the check. Its texts follow the language the
// form starts in and the language it is switched to later.
TEST_F(GatewayPage, CarriesTheTestInTheLanguageOfTheForm)
{
    const QString screenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/check/screenshots/");
    QDir().mkpath(screenshots);
    // The settings file is written before create(), so the form starts in German and the group is
    // built with German texts.
    korvel::test::writeFile(korvel::SettingsFilePath(), "[SPEECH]\nSpeech=DE\n");
    create();
    korvel::MainWindow window(*form);
    // Nobody at this address: the report names the TCP layer.
    const QString nobody = QString::fromStdString(LoopbackPeer::randomAddress().address);
    // The builder gets a config lambda with an address nobody answers on, so the network link
    // fails at TCP connect in both languages.
    window.setPageBuilder(form->TabSheetGateway, korvel::GatewayPageWithConnectionCheck([nobody] {
                              korvel::check::CheckConfig c;
                              c.managerAddress = nobody;
                              c.udpPort = 0;
                              return c;
                          }));
    window.show();
    // Activating the gateway tab makes it the current widget, which is where the group, button and
    // result box are looked up.
    form->PageControl1->setActivePage(form->TabSheetGateway);
    QWidget* page = window.tabs()->currentWidget();
    ASSERT_TRUE(page);
    auto* group = page->findChild<QGroupBox*>(QStringLiteral("ConnectionCheck"));
    auto* button = page->findChild<QPushButton*>(QStringLiteral("ConnectionCheckButton"));
    auto* result = page->findChild<QPlainTextEdit*>(QStringLiteral("ConnectionCheckResult"));
    ASSERT_TRUE(group && button && result);
    EXPECT_EQ(group->title(), QStringLiteral("Verbindungstest"));
    EXPECT_EQ(button->text(), QStringLiteral("Verbindungen prüfen"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Werkstattnetz: Fehler bei TCP-Verbindung")))
        << result->toPlainText().toStdString();
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Hinweis: Der Netzmanager nimmt keine Verbindung an")));
    // Pending paint events are processed so the grab below shows the finished report.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(screenshots + "DE_gateway_check.png"));

    // Switching the language relabels the existing group and button in place; the pointers found
    // above are still the ones checked.
    form->SetLanguage(QStringLiteral("EN"));
    EXPECT_EQ(group->title(), QStringLiteral("Connection test"));
    EXPECT_EQ(button->text(), QStringLiteral("Check connections"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->toPlainText().contains(QStringLiteral("Workshop network: fails at TCP connect")))
        << result->toPlainText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(screenshots + "EN_gateway_check.png"));
    // The form is closed without its confirmation question, so no dialog blocks the offscreen
    // test.
    form->CloseWithoutQuestion();
}
