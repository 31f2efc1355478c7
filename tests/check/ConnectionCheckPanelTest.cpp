// The connection test's button on the gateway page, offscreen: the window stays live while
// the test runs, and the report with the failing layer and its hint appears under it.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "app/CheckCommand.h"
#include "ui/ConnectionCheckPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

TEST(ConnectionCheckPanel, ButtonRunsTheTestAndShowsTheReport)
{
    LoopbackPeer manager("[4711/1]\nOrderDId = QOVTXOM013\n");
    QString address = manager.address();
    QUdpSocket free;
    free.bind(QHostAddress::LocalHost, 0);
    const quint16 udp = free.localPort();
    free.close();
    const auto config = [&address, udp] {
        korvel::check::CheckConfig c;
        c.managerAddress = address;
        c.udpPort = udp;
        c.connectMs = 2000;
        return c;
    };
    QWidget page;
    QGroupBox* group = korvel::BuildConnectionCheckGroup(config, korvel::CheckTexts(QStringLiteral("EN")), &page);
    auto* button = group->findChild<QPushButton*>(QStringLiteral("ConnectionCheckButton"));
    auto* result = group->findChild<QLabel*>(QStringLiteral("ConnectionCheckResult"));
    ASSERT_TRUE(button && result);
    EXPECT_EQ(group->title(), QStringLiteral("Connection test"));
    page.show();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled()) << "one test at a time";
    EXPECT_EQ(result->text(), QStringLiteral("Checking ..."));
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->text().contains(QStringLiteral("Workshop network: ok"))) << result->text().toStdString();
    EXPECT_TRUE(result->text().contains(QStringLiteral("Query answered: 1 order position")))
        << result->text().toStdString();

    // The manager gone: the next click names the TCP layer, with its hint.
    address = QString::fromStdString(LoopbackPeer::randomAddress().address);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }, 30000));
    EXPECT_TRUE(result->text().contains(QStringLiteral("Workshop network: fails at TCP connect")))
        << result->text().toStdString();
    EXPECT_TRUE(result->text().contains(QStringLiteral("Hint: the network manager takes no connection")))
        << result->text().toStdString();
}
