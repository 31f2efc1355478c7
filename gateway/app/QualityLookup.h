#pragma once
// The qualities of the local database as the order intake asks for them.

#include "order/FrmMainPorts.h"
#include "platform/SqliteDatabase.h"

#include <functional>

namespace korvel {

class DatabaseQualityLookup : public IQualityLookup {
public:
    // The open main connection, or null while the database is not open.
    using Connection = std::function<SqliteDatabase*()>;
    explicit DatabaseQualityLookup(Connection connection)
        : connection_(std::move(connection))
    {
    }

    QStringList QualityList() override;
    QString QualityName(const QString& quality) override;

private:
    Connection connection_;
};

}  // namespace korvel
