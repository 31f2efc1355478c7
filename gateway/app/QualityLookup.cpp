#include "app/QualityLookup.h"

#include "database/Qualities.h"

namespace korvel {

QStringList DatabaseQualityLookup::QualityList()
{
    SqliteDatabase* db = connection_ ? connection_() : nullptr;
    return db ? qualityList(*db) : QStringList();
}

QString DatabaseQualityLookup::QualityName(const QString& quality)
{
    SqliteDatabase* db = connection_ ? connection_() : nullptr;
    if (!db)
        return {};
    // SQL_Qualityname answers the number itself when there is no name.
    const QString name = SQL_Qualityname(*db, quality);
    return name == quality ? QString() : name;
}

}  // namespace korvel
