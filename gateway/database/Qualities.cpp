#include "database/Qualities.h"

namespace korvel {

namespace {

constexpr int kAddressCount = 36;
constexpr int kLastQuality = 99;

const QString& addressCharacters()
{
    static const QString characters = QString::fromLatin1(kAddressCharacters);
    return characters;
}

// First column of the first row of a one-parameter query, or nullopt.
std::optional<QString> firstText(SqliteDatabase& db, const QString& sql, const char* parameter, const QString& value)
{
    SqliteStatement query = db.prepare(sql);
    if (query.bindText(parameter, value) && query.step() == SqliteStatement::Step::Row)
        return query.text(0);
    return std::nullopt;
}

}  // namespace

int addressIndex(const QString& addressCharacter)
{
    if (addressCharacter.size() != 1)
        return 0;
    return int(addressCharacters().indexOf(addressCharacter)) + 1;
}

QString stepAddressCharacter(const QString& addressCharacter, int delta)
{
    const int index = addressIndex(addressCharacter);
    const int position = ((index > 0 ? index - 1 : 0) + delta % kAddressCount + kAddressCount) % kAddressCount;
    return addressCharacters().mid(position, 1);
}

QString stepQualityNumber(const QString& quality, int delta)
{
    int number = quality.toInt() + delta;
    if (number > kLastQuality)
        number = 1;
    if (number < 1)
        number = kLastQuality;
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

bool isCategoryQuality(const QString& quality)
{
    bool ok = false;
    const int number = quality.toInt(&ok);
    return ok && number % 10 == 0;
}

QString categoryOf(const QString& quality)
{
    const int category = quality.mid(1, 1).toInt() * 10;
    return QStringLiteral("%1").arg(category, 3, 10, QLatin1Char('0'));
}

QString categoryText(int category)
{
    switch (category) {
    case 10:
        return QStringLiteral("Öl-, Fett- und Flüssigkeitsmanagement");
    case 20:
        return QStringLiteral("Getriebeöl allg.");
    case 30:
        return QStringLiteral("Öl für Servolenkung allg.");
    case 40:
        return QStringLiteral("Bremsflüssigkeit allg.");
    case 50:
        return QStringLiteral("Füllmittel Klimaanlage");
    case 60:
        return QStringLiteral("Kühlwasser allg.");
    case 70:
        return QStringLiteral("Waschwassser allg.");
    default:
        return QStringLiteral("allgemein");
    }
}

QString GetQualityNumber(SqliteDatabase& db, int adresse, int zapfstelle)
{
    SqliteStatement query = db.prepare(QStringLiteral("SELECT Quality\n"
                                                      "FROM T_QUALITY\n"
                                                      "WHERE DVX = :DVX\n"
                                                      "AND POINT = :POINT;"));
    if (query.bindText(":DVX", QString::number(adresse)) && query.bindText(":POINT", QString::number(zapfstelle)) &&
        query.step() == SqliteStatement::Step::Row)
        return query.text(0);
    return {};
}

QString GetQualityPoint(SqliteDatabase& db, const QString& quality)
{
    const auto point = firstText(db,
                                 QStringLiteral("SELECT POINT\n"
                                                "FROM T_QUALITY\n"
                                                "WHERE Quality = :QUALITY;"),
                                 ":QUALITY", quality);
    return point ? point->left(1) : QString();
}

QString SQL_Qualityname(SqliteDatabase& db, const QString& quality)
{
    return firstText(db,
                     QStringLiteral("SELECT Qualityname\n"
                                    "FROM T_QUALITYNAME\n"
                                    "WHERE Quality = :QUALITY;"),
                     ":QUALITY", quality)
        .value_or(quality);
}

QString SQL_Quality(SqliteDatabase& db, const QString& qualityname)
{
    return firstText(db,
                     QStringLiteral("SELECT Quality\n"
                                    "FROM T_QUALITYNAME\n"
                                    "WHERE Qualityname = :Qualityname;"),
                     ":Qualityname", qualityname)
        .value_or(qualityname);
}

std::optional<QualityDesignation> qualityDesignation(SqliteDatabase& db, const QString& quality)
{
    SqliteStatement query = db.prepare(QStringLiteral("SELECT Qualityname, Itemnumber\n"
                                                      "FROM T_QUALITYNAME\n"
                                                      "WHERE Quality = :QUALITY;"));
    if (query.bindText(":QUALITY", quality) && query.step() == SqliteStatement::Step::Row)
        return QualityDesignation{query.text(0), query.text(1)};
    return std::nullopt;
}

QualityDesignation ProduktQualityBezeichnung(SqliteDatabase& db, const QString& nummer)
{
    QualityDesignation designation = qualityDesignation(db, nummer).value_or(QualityDesignation{});
    if (designation.qualityname.trimmed().isEmpty())
        designation.qualityname = nummer;
    if (designation.itemnumber.trimmed().isEmpty())
        designation.itemnumber = nummer;
    return designation;
}

PointData AbgabestelleDaten(SqliteDatabase& db, int dvx, int point, const LogLine& log)
{
    PointData data;
    SqliteStatement query =
        db.prepare(QStringLiteral("SELECT Q.*,\n"
                                  "       QN.Qualityname,\n"
                                  "       QN.Itemnumber\n"
                                  "FROM T_QUALITY as Q\n"
                                  "     INNER JOIN T_QUALITYNAME as QN ON (Q.Quality = QN.Quality)\n"
                                  "WHERE Q.DVX = :DVX\n"
                                  "AND   Q.POINT = :POINT;"));
    if (query.bindText(":DVX", QString::number(dvx)) && query.bindText(":POINT", QString::number(point)) &&
        query.step() == SqliteStatement::Step::Row) {
        // Q.* is DVX, POINT, Quality, Account, Tanknumber.
        data = PointData{query.text(2), query.text(3), query.text(4), query.text(5), query.text(6)};
    }
    if (log)
        log(QStringLiteral("AbgabestelleDaten aus T_QUALITY:ADR=%1 POINT=%2 Quality=%3 Account=%4 TankNo=%5 "
                           "Qualityname=%6 Itemnumber=%7")
                .arg(QString::number(dvx), QString::number(point), data.quality, data.account, data.tanknumber,
                     data.qualityname, data.itemnumber));
    return data;
}

QStringList qualityList(SqliteDatabase& db)
{
    QStringList qualities;
    SqliteStatement query = db.prepare(QStringLiteral("SELECT DISTINCT Quality\n"
                                                      "FROM T_QUALITY\n"
                                                      "ORDER BY Quality;"));
    while (query.step() == SqliteStatement::Step::Row)
        qualities << query.text(0);
    return qualities;
}

std::vector<PointRow> controllerPoints(SqliteDatabase& db, int dvx)
{
    std::vector<PointRow> rows;
    SqliteStatement query = db.prepare(QStringLiteral("SELECT DVX, POINT, Quality, Account, Tanknumber\n"
                                                      "FROM T_QUALITY\n"
                                                      "WHERE DVX = :DVX\n"
                                                      "ORDER BY POINT ASC;"));
    if (!query.bindText(":DVX", QString::number(dvx)))
        return rows;
    while (query.step() == SqliteStatement::Step::Row) {
        bool ok = false;
        const int point = query.text(1).toInt(&ok);
        if (ok && point >= 1 && point <= kPointsPerController)
            rows.push_back(PointRow{point, query.text(2), query.text(3), query.text(4)});
    }
    return rows;
}

bool savePoint(SqliteDatabase& db, int dvx, const PointRow& row, QString* error)
{
    return db.executeInTransaction(
        QStringLiteral("UPDATE T_QUALITY\n"
                       "SET Quality = :QUALITY,\n"
                       "    Account = :ACCOUNT,\n"
                       "    Tanknumber = :TANKNR\n"
                       "WHERE DVX = :DVX\n"
                       "AND POINT = :POINT;"),
        [&](SqliteStatement& s) {
            return s.bindText(":QUALITY", row.quality) && s.bindText(":ACCOUNT", row.account) &&
                   s.bindText(":TANKNR", row.tanknumber) && s.bindText(":DVX", QString::number(dvx)) &&
                   s.bindText(":POINT", QString::number(row.point));
        },
        error);
}

bool saveQualityDesignation(SqliteDatabase& db, const QString& quality, const QualityDesignation& designation,
                            QString* error)
{
    return db.executeInTransaction(
        QStringLiteral("UPDATE T_QUALITYNAME\n"
                       "SET Qualityname = :Qualityname,\n"
                       "    Itemnumber = :Itemnumber\n"
                       "WHERE Quality = :Quality;"),
        [&](SqliteStatement& s) {
            return s.bindText(":Qualityname", designation.qualityname) &&
                   s.bindText(":Itemnumber", designation.itemnumber) && s.bindText(":Quality", quality);
        },
        error);
}

}  // namespace korvel
