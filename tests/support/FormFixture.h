#pragma once
// A main form on its own data root with the recording fakes for the services and serial link.

#include "MainFormFakes.h"
#include "ShellTestSupport.h"

#include "order/FrmMain.h"
#include "app/ShellPorts.h"

#include <memory>

namespace korvel::test {

class FormFixture : public ShellFixture {
protected:
    // The form as the program makes it, up to FormCreate.
    TFormMain& create()
    {
        form = std::make_unique<TFormMain>();
        shellPorts = std::make_unique<ShellPorts>(*form);
        FrmMainPorts ports;
        shellPorts->AddTo(ports);
        ports.orderService = &orderService;
        ports.serialLink = &serial;
        form->SetPorts(ports);
        form->SetFolders(folders);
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

}  // namespace korvel::test
