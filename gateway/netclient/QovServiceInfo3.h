#pragma once
// TQovServInfo3: how the order list control describes a service it may create. The entry
// owns the service it created for itself.

#include "netclient/QovSimpleService3.h"

#include <QChar>
#include <QString>

#include <memory>

namespace korvel {

enum class TQovServType { stOrder, stGroup, stData };

class TQovServInfo3 {
public:
    QString Did;
    QChar DiQual = u'0';
    QChar DoQual = u'0';
    QString Info;
    int Prio = 9;
    std::unique_ptr<TQovSimpleService3> Service;  // freed with the entry
    TQovServType SType = TQovServType::stData;
};

}  // namespace korvel
