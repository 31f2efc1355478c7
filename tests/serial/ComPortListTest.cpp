/*
 * Checks GetComPortList, which appends port paths to the caller's list. With an explicit by-id
 * folder and system list, a by-id link replaces the device it points to. Dangling links are
 * skipped, and the remaining system devices follow in the order given. Existing entries stay and a
 * second scan adds nothing. The no-argument form that scans the real machine must also keep
 * entries and list no port twice.
 */
#include "serial/UnitComPortListe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvel::GetComPortList;

TEST(ComPortList, AppendsByIdLinksAndUncoveredDevicesOnceAndRemovesNothing)
{
    QTemporaryDir dir;
    const QString dev = dir.filePath("dev");
    const QString byId = dir.filePath("by-id");
    ASSERT_TRUE(QDir().mkpath(dev) && QDir().mkpath(byId));
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyS0"}) {
        QFile f(dev + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dev + "/ttyUSB1", byId + "/usb-FTDI_RS485-if00-port0"));
    ASSERT_TRUE(QFile::link(dev + "/gone", byId + "/usb-unplugged"));  // dangling: skipped

    QStringList list{"user entry"};
    const QStringList system{dev + "/ttyS0", dev + "/ttyUSB1", dev + "/ttyUSB0"};
    GetComPortList(list, byId, system);
    // ttyUSB1 is covered by its by-id link, so only the link appears. ttyS0 and ttyUSB0 keep the
    // order of the system list.
    const QStringList expected{"user entry", byId + "/usb-FTDI_RS485-if00-port0", dev + "/ttyS0", dev + "/ttyUSB0"};
    EXPECT_EQ(list, expected);
    GetComPortList(list, byId, system);  // a second scan adds nothing
    EXPECT_EQ(list, expected);

    QStringList none;
    GetComPortList(none, dir.filePath("no-such-folder"), {});
    EXPECT_TRUE(none.isEmpty());
}

TEST(ComPortList, SystemScanKeepsExistingEntriesAndListsNoPortTwice)
{
    QStringList list{"keep"};
    GetComPortList(list);
    EXPECT_EQ(list.first(), "keep");
    // Building a set from the list and comparing sizes fails on any duplicate, whatever ports the
    // machine has.
    EXPECT_EQ(list.size(), QSet<QString>(list.begin(), list.end()).size());
}
