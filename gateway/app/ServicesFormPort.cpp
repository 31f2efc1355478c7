/*
 * Reads the network settings once into NetworkConfig, and ServicesFormPort passes each
 * order-service and data-service call straight to the services form. Only the starts add
 * something: the fixed manager address and the device key when the login gives none. Visibility
 * calls also go to the form.
 */
#include "app/ServicesFormPort.h"

#include "shell/UnitUserGlobalIniDatei.h"

namespace korvel {

NetworkConfig NetworkConfig::FromSettings()
{
    NetworkConfig config;
    // Each read passes the built-in default as its fallback, so a missing key keeps that default.
    config.orderKey = IniLesen(QStringLiteral("RVL"), QStringLiteral("OrderKey"), config.orderKey);
    config.dataKey = IniLesen(QStringLiteral("RVL"), QStringLiteral("DataKey"), config.dataKey);
    // Trimmed, so a value of only spaces counts as empty and spaces around an address are dropped.
    config.address = IniLesen(QStringLiteral("RVL"), QStringLiteral("Address"), QString()).trimmed();
    return config;
}

ServicesFormPort::ServicesFormPort(TFormVelmar& form, NetworkConfig config)
    : form_(form)
    , config_(std::move(config))
{
}

int ServicesFormPort::OrderServiceSendData(IQovSend* send, bool useHeader)
{
    return form_.OrderServiceSendData(send, useHeader);
}

bool ServicesFormPort::OrderServiceStart(const ServiceLogin& login)
{
    // The address is set on the order service object, when it exists, before each start, so a
    // restart also uses the configured manager.
    if (form_.QovSimpleService3Order)
        form_.QovSimpleService3Order->setAddress(config_.address);
    // An empty login key takes the order key from the settings, and any nonzero answer from the
    // form counts as started.
    return form_.OrderServiceStart(login.LDId, login.LDLoc, login.LDiQual, login.LDoQual, login.LPrio,
                                   login.Key.isEmpty() ? config_.orderKey : login.Key, login.LInfo, login.LRep,
                                   login.LSince, login.LLogin, login.LDebug) != 0;
}

int ServicesFormPort::OrderServiceGetState()
{
    return form_.OrderServiceGetState();
}

bool ServicesFormPort::OrderServiceActive(bool AnAus)
{
    return form_.OrderServiceActive(AnAus);
}

IQovSend* ServicesFormPort::OrderServiceReadData()
{
    return form_.OrderServiceReadData();
}

int ServicesFormPort::OrderServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos)
{
    return form_.OrderServiceDoSimpleQuery(RefId, RefStr, QTime, Pos);
}

bool ServicesFormPort::DataServiceStart(const ServiceLogin& login)
{
    if (form_.QovSimpleService3Data)
        form_.QovSimpleService3Data->setAddress(config_.address);
    // Same as the order start, with the shared data key as the fallback.
    return form_.DataServiceStart(login.LDId, login.LDLoc, login.LDiQual, login.LDoQual, login.LPrio,
                                  login.Key.isEmpty() ? config_.dataKey : login.Key, login.LInfo, login.LRep,
                                  login.LSince, login.LLogin, login.LDebug) != 0;
}

int ServicesFormPort::DataServiceAnnounce()
{
    return form_.DataServiceAnnounce();
}

bool ServicesFormPort::DataServiceActive(bool AnAus)
{
    return form_.DataServiceActive(AnAus);
}

int ServicesFormPort::DataServiceGetState()
{
    return form_.DataServiceGetState();
}

IQovSend* ServicesFormPort::DataServiceReadData()
{
    return form_.DataServiceReadData();
}

int ServicesFormPort::DataServiceSendData(IQovSend* send, bool useHeader)
{
    return form_.DataServiceSendData(send, useHeader);
}

void ServicesFormPort::ShowServicesForm(bool visible)
{
    form_.setVisible(visible);
}

void ServicesFormPort::ToggleServicesForm()
{
    form_.setVisible(!form_.Visible());
}

}  // namespace korvel
