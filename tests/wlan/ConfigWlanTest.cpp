// TFormConfigWLAN and "network.dat": the nine lines, the scrambling, the viewer.
#include "platform/Dialogs.h"
#include "wlan/FrmConfigWLAN.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Each test gets a new temporary folder as the user data folder and a form already filled in, with
// blanks around the gateway and a space inside the passphrase to show what is trimmed and what is
// kept.
class ConfigWlan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TFormConfigWLAN form;
    HeadlessDialogs* dialogs = nullptr;

    ConfigWlan()
    {
        // The dialogs are switched to the headless backend; its scripted file name is what the
        // next save or open dialog returns.
        Dialogs::setBackend(nullptr);
        dialogs = Dialogs::headless();
        form.SetUserDataFolder(dir.path() + QLatin1Char('/'));
        form.EditIpAdresse->setText("192.168.2.50");
        form.EditSubnetzmaske->setText("255.255.255.0");
        form.EditGatewayIp->setText(" 192.168.2.1 ");
        form.EditNetzwerkPort->setText("64936");
        form.EditSSID->setText("Werkstatt");
        form.EditPasswort->setText("geheim 123");
    }
    // Whatever name is typed, the form writes network.dat into the user data folder, so the file
    // is always read back from there.
    QByteArray saveAs(const QString& typedName)
    {
        dialogs->scriptFileName(dir.filePath(typedName));
        EXPECT_TRUE(form.ButtonSaveClick());
        QFile file(dir.filePath("network.dat"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

}  // namespace

// Every byte from 32 to 255 maps to a byte of at least 32, and scrambling twice gives the input
// back; CR, LF and tab pass unchanged, so the file still splits into lines.
TEST(NetworkDat, ScramblingKeepsLineEndsAndIsItsOwnInverse)
{
    QByteArray all;
    for (int c = 32; c < 256; ++c)
        all += static_cast<char>(c);
    const QByteArray scrambled = ScrambleNetworkDatLine(all);
    EXPECT_NE(scrambled, all);
    for (char c : scrambled)
        EXPECT_GE(static_cast<unsigned char>(c), 32) << "no control byte, no CR or LF inside a line";
    EXPECT_EQ(ScrambleNetworkDatLine(scrambled), all);
    EXPECT_EQ(ScrambleNetworkDatLine("\r\n\t"), QByteArray("\r\n\t"));
}

TEST(NetworkDat, TypableFieldTexts)
{
    // Characters that cannot be typed are dropped, not replaced: ü and ß vanish from the word, and
    // longer texts are cut to the field's maximum.
    EXPECT_EQ(WlanFieldText(QStringLiteral("Grüße"), 32), QStringLiteral("Gre"));
    EXPECT_EQ(WlanFieldText(QString(40, u'x'), WlanSsidMaxLength).size(), 32);
    EXPECT_EQ(WlanFieldText(QString(70, u'x'), WlanPassphraseMaxLength).size(), 63);
}

TEST_F(ConfigWlan, DhcpWritesNoAddressesAndTheViewerShowsTheLinesInClear)
{
    form.FormShow(true);
    ASSERT_TRUE(form.CheckBoxDHCP->Checked());
    EXPECT_FALSE(form.EditIpAdresse->Enabled());
    const QByteArray content = saveAs("anything.txt");
    EXPECT_EQ(content.count("\r\n"), 9);
    EXPECT_FALSE(content.contains("Werkstatt")) << "scrambled";

    dialogs->scriptFileName(dir.filePath("network.dat"));
    form.ButtonOpenFileClick();
    EXPECT_EQ(form.MemoShowConfig->Lines(),
              QStringList({"CONFIG-ID=0200", "DHCP=1", "IP-ADDRESS=000.000.000.000", "SUBNET-MASK=000.000.000.000",
                           "IP-GATEWAY=000.000.000.000", "PORT=64936", "SSID=Werkstatt", "PASSPHRASE=geheim 123",
                           "ENCRYPTION=4"}));
}

// Clicking DHCP turns it off and enables the address fields; the gateway loses its blanks, the
// port keeps only its digits and the SSID loses its umlaut.
TEST_F(ConfigWlan, FixedAddressesTrimmedAndFieldsKeepOnlyWhatCanBeTyped)
{
    form.CheckBoxDHCP->click();
    EXPECT_TRUE(form.EditIpAdresse->Enabled());
    form.RadioGroupWiFiProtection->select(1);
    form.EditSSID->setText("Büro");
    form.EditNetzwerkPort->setText("64a936");
    const QStringList lines = ReadNetworkDat(saveAs("network.dat"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], "DHCP=0");
    EXPECT_EQ(lines[2], "IP-ADDRESS=192.168.2.50");
    EXPECT_EQ(lines[4], "IP-GATEWAY=192.168.2.1");
    EXPECT_EQ(lines[5], "PORT=64936");
    EXPECT_EQ(lines[6], "SSID=Bro");
    EXPECT_EQ(lines[8], "ENCRYPTION=1");
}

TEST_F(ConfigWlan, StartValuesCancelAndViewerSwitch)
{
    // Only the network part of the given address is kept. No file name is scripted, so the save
    // dialog counts as cancelled and nothing is written.
    form.SetStartValues("192.168.2.10");
    EXPECT_EQ(form.EditIpAdresse->Text(), "192.168.2.");
    EXPECT_FALSE(form.ButtonSaveClick()) << "cancelled dialog";
    EXPECT_FALSE(QFile::exists(dir.filePath("network.dat")));

    form.FormShow(false);
    EXPECT_EQ(form.Width(), TFormConfigWLAN::WidthNormal);
    EXPECT_FALSE(form.MemoShowConfig->Visible());
    form.LabelPortDblClick();
    EXPECT_EQ(form.Width(), TFormConfigWLAN::WidthViewer);
    EXPECT_TRUE(form.ButtonOpenFile->Visible());
}
