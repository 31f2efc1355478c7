/*
 * Builds a headless main form with test doubles, so shell tests can drive it directly. Each fake
 * notes in public fields what the form asked of it, and answers from fields a test can set
 * beforehand. FormFixture::create takes the ports that the program's ShellPorts provide and then
 * swaps in the fake order service and serial link. It then sets the folders and a network query
 * that reads the fixture's network field, and calls FormCreate only after all of these are in
 * place. TearDown destroys the form before the base fixture's own teardown runs.
 */
#pragma once
// A main form on its own data root with recording fakes for the services and serial link.

#include "ShellTestSupport.h"

#include "order/FrmMain.h"
#include "app/ShellPorts.h"

#include <memory>

namespace korvel::test {

class FakeOrderService : public IOrderService {
public:
    int OrderServiceSendData(IQovSend*, bool) override { return 0; }
    // Keeps the last login and answers with startResult, so tests can read back the ID and
    // location the form passed.
    bool OrderServiceStart(const ServiceLogin& login) override
    {
        started = login;
        return startResult;
    }
    int OrderServiceGetState() override { return state; }
    // Each call is appended, so tests can check the sequence of on/off requests; the request
    // itself is echoed as the result.
    bool OrderServiceActive(bool AnAus) override
    {
        activeCalls << AnAus;
        return AnAus;
    }

    bool startResult = true;
    int state = 1;
    ServiceLogin started;
    QList<bool> activeCalls;
};

class FakeSerialLink : public ISerialLink {
public:
    void AUFTRAGSFREIGABE(const QString&, const QString&, const QString&, const QString&) override {}
    bool TimerPollingEnabled() const override { return polling; }
    void SetTimerPollingEnabled(bool enabled) override { polling = enabled; }
    void SetTimerTIMEOUTEnabled(bool enabled) override { timeout = enabled; }
    void SaveLokalData(const QString&) override {}
    // Notes every attempt as "port@baud", failed ones too, and leaves the link open only when
    // connectResult is true.
    bool PORT_CONNECT(const QString& PortNr, int Baudrate) override
    {
        connects << PortNr + "@" + QString::number(Baudrate);
        open = connectResult;
        return connectResult;
    }
    void PORT_TRENNEN(const QString&) override { open = false; }
    bool PortOpen() const override { return open; }

    bool polling = false;
    bool timeout = false;
    bool open = false;
    bool connectResult = true;
    QStringList connects;
};

class FormFixture : public ShellFixture {
protected:
    // The form as the program makes it, up to FormCreate.
    TFormMain& create()
    {
        // Calling create again replaces the previous form, which tests use to act out a later
        // program start on the same data root.
        form = std::make_unique<TFormMain>();
        shellPorts = std::make_unique<ShellPorts>(*form);
        FrmMainPorts ports;
        shellPorts->AddTo(ports);
        ports.orderService = &orderService;
        ports.serialLink = &serial;
        form->SetPorts(ports);
        form->SetFolders(folders);
        // Read on every query, so a test can change network between timer calls.
        form->NetworkQuery = [this] { return network; };
        form->FormCreate();
        // The debug log is captured for every test, whatever the form switched.
        DebugLog::instance().setConsole(true);
        return *form;
    }
    TFormMain& createAndShow()
    {
        create().FormShow();
        return *form;
    }
    void TearDown() override
    {
        form.reset();
        ShellFixture::TearDown();
    }

    FakeOrderService orderService;
    FakeSerialLink serial;
    NetworkState network = NetworkState::Lan;
    std::unique_ptr<TFormMain> form;
    std::unique_ptr<ShellPorts> shellPorts;
};

} // namespace korvel::test
