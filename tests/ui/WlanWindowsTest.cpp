// The WLAN link's windows offscreen: the network explorer follows its model, the "WLAN"
// dialog hides the passphrase until asked and opens its viewer on a double click.
#include "ui/WlanWindows.h"
#include "wlan/FrmConfigWLAN.h"
#include "wlan/NetworkExplorer.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel;

namespace {
// Screenshots land in the build tree; each test runs mkpath itself before grabbing, so either test
// can run alone or first.
const QString kScreenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/ui/screenshots/");
}

// The window stays hidden after building and shows only once the explorer is set visible and gets
// a line, whose text then appears in the window's QPlainTextEdit; the explorer's close button
// hides the window again.
TEST(WlanWindows, ExplorerFollowsItsModel)
{
    QWidget main;
    main.resize(700, 500);
    main.show();
    NetworkExplorer explorer;
    QWidget* window = BuildNetworkExplorerWindow(main, explorer);
    EXPECT_FALSE(window->isVisible());
    explorer.setVisible(true);
    explorer.addLine(QStringLiteral("DVXNG@1@3@4711@0@V1@3F@-60@11@39F4"), QDateTime::currentDateTime(), true);
    EXPECT_TRUE(window->isVisible());
    auto* memo = window->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("DVXNG@1@3@4711")));
    QDir().mkpath(kScreenshots);
    EXPECT_TRUE(window->grab().save(kScreenshots + "network_explorer.png"));
    explorer.ButtonClose->click();
    EXPECT_FALSE(window->isVisible());
}

TEST(WlanWindows, ConfigDialogHidesThePassphraseAndOpensItsViewer)
{
    QWidget main;
    TFormConfigWLAN config;
    QDialog* dialog = BuildConfigWlanDialog(main, config);
    // FormShow(false) puts the form in its normal width with the viewer hidden, which is the state
    // the checks below start from.
    config.FormShow(false);
    dialog->show();
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("EditPasswort"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    config.CheckBoxPasswortAnzeigen->click();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);

    // The viewer opens on a double click on the port label, found by object name like the
    // passphrase field; afterwards the dialog takes the form's viewer width.
    auto* port = dialog->findChild<QLabel*>(QStringLiteral("LabelPort"));
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(config.MemoShowConfig->Visible());
    QTest::mouseDClick(port, Qt::LeftButton);
    EXPECT_TRUE(config.MemoShowConfig->Visible());
    EXPECT_EQ(dialog->width(), TFormConfigWLAN::WidthViewer);
    QDir().mkpath(kScreenshots);
    EXPECT_TRUE(dialog->grab().save(kScreenshots + "wlan_config.png"));
    config.ButtonClose->click();
    EXPECT_FALSE(dialog->isVisible());
}
