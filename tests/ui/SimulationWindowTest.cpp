// The controller simulator's window offscreen: it follows the "Simulatron" button, renders
// its controls with the language texts in German and English, and its clicks reach the form.
#include "FormFixture.h"
#include "SimulationFakes.h"

#include "serial/FrmSimlation.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "ui/SimulationWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kScreenshots = QStringLiteral(KORVEL_BINARY_DIR "/tests/ui/screenshots/");

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Collects the same texts as the main window test, without tree view headers.
QStringList visibleTexts(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window))
            texts << label->text();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window))
            texts << button->text() << button->toolTip();
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->isVisibleTo(window))
            texts << group->title();
    return texts;
}

class SimulationWindowTest : public FormFixture {
protected:
    // Writes the language, builds a fresh form, then a TFormSimulation over the member host, and
    // builds its window under a new parent widget.
    void open(const char* language)
    {
        writeFile(SettingsFilePath(), QByteArray("[SPEECH]\nSpeech=") + language + "\n");
        create();
        simulation = std::make_unique<TFormSimulation>(host);
        // Registered before ApplyLanguage, so the language texts reach the simulation's controls.
        form->LanguageForms << simulation.get();
        form->ApplyLanguage();
        main = std::make_unique<QWidget>();
        // window is a raw pointer and is not used after main is reset.
        window = BuildSimulationWindow(*main, *simulation);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of building: the parent widget, then the simulation, then
        // the form.
        main.reset();
        simulation.reset();
        FormFixture::TearDown();
    }

    // Declared before simulation, so host is destroyed after it; the same host serves both
    // languages of one test.
    FakeSimulationHost host;
    std::unique_ptr<TFormSimulation> simulation;
    std::unique_ptr<QWidget> main;
    QWidget* window = nullptr;
};

TEST_F(SimulationWindowTest, RendersInGermanAndEnglish)
{
    QDir().mkpath(kScreenshots);
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        open(language);
        // The host lives across both languages while the form is rebuilt, so its order list is
        // cleared first.
        host.rvl.clear();
        host.rvl.add(QStringLiteral("4711"), {"1", "QOVTXOM013", "", "O", "1,500", "0,000"});
        // The refresh ticks updateing because network is true; clearing it ends the update from
        // the host's side.
        simulation->ButtonAktualisierenClick();
        host.updateing.setChecked(false);
        simulation->RadioGroupGeraet->select(TFormSimulation::DVX);
        simulation->RadioGroupSimuAnAus->select(1);
        simulation->ListViewAuftragSelect(0);
        simulation->DVX_DatenVonPCEmpfangen(QStringLiteral(">0F       471110001<A2\r\n"));
        // The first toggle shows the window and the second below hides it, like two clicks of the
        // Simulatron button.
        simulation->toggle();
        processEvents();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(),
                  language == QByteArray("DE") ? "Dispenser-Simulation" : "Dispenser simulation");
        for (const QString& text : visibleTexts(window))
            EXPECT_NE(text, "Error");
        QStringList radios;
        for (QRadioButton* radio : window->findChildren<QRadioButton*>())
            if (radio->isVisibleTo(window))
                radios << radio->text();
        EXPECT_TRUE(radios.contains(language == QByteArray("DE") ? "falsche AuftragNummer" : "wrong order number"))
            << radios.join('|').toStdString();
        const QString file = kScreenshots + QStringLiteral("simulation_") + language + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        simulation->toggle();
        EXPECT_FALSE(window->isVisible());
        // Dropping the window and the simulation before CloseWithoutQuestion lets the next open
        // build them anew.
        main.reset();
        simulation.reset();
        form->CloseWithoutQuestion();
    }
}

TEST_F(SimulationWindowTest, ClicksReachTheForm)
{
    open("DE");
    simulation->setVisible(true);
    processEvents();
    QRadioButton* dvx = nullptr;
    for (QRadioButton* radio : window->findChildren<QRadioButton*>())
        if (radio->text() == "DVX")
            dvx = radio;
    ASSERT_NE(dvx, nullptr);
    // Clicking the DVX radio must select DVX in the form's group and switch the host's WLAN off.
    QTest::mouseClick(dvx, Qt::LeftButton);
    EXPECT_EQ(simulation->RadioGroupGeraet->ItemIndex(), TFormSimulation::DVX);
    EXPECT_FALSE(host.wlanOn) << "the unit chose the serial link";

    simulation->RichEditAddRxStringCR(QStringLiteral("DispenserNummer=1"));
    // The copy button is found by object name, not by its language-dependent text.
    auto* copy = window->findChild<QAbstractButton*>(QStringLiteral("ButtonCopy"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "DispenserNummer=1");

    window->close();
    EXPECT_FALSE(simulation->Visible()) << "closing the window is the button's second click";
}

}  // namespace
