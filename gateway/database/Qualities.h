#pragma once
// Dispensing points (T_QUALITY) and quality names (T_QUALITYNAME): the lookups other
// parts use, and what the products tab reads and writes.

#include "platform/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korvel {

using LogLine = std::function<void(const QString&)>;

// The controller address characters; an address's index is its position + 1.
inline constexpr const char* kAddressCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int kPointsPerController = 10;

// "0" → 1 … "Z" → 36; 0 for anything else.
int addressIndex(const QString& addressCharacter);
// Next or previous address character, wrapping "Z" ↔ "0".
QString stepAddressCharacter(const QString& addressCharacter, int delta);
// Quality stepper: 1..99 wrapping, shown with three digits.
QString stepQualityNumber(const QString& quality, int delta);
// Multiples of ten are whole oil families, not products.
bool isCategoryQuality(const QString& quality);
// Category of a quality as three digits ("013" → "010").
QString categoryOf(const QString& quality);
// Info text of a category's data service.
QString categoryText(int category);

QString GetQualityNumber(SqliteDatabase& db, int adresse, int zapfstelle);
QString GetQualityPoint(SqliteDatabase& db, const QString& quality);
QString SQL_Qualityname(SqliteDatabase& db, const QString& quality);
QString SQL_Quality(SqliteDatabase& db, const QString& qualityname);

struct QualityDesignation {
    QString qualityname;
    QString itemnumber;
};
// Name and item number of a quality; each that is blank becomes the number itself.
QualityDesignation ProduktQualityBezeichnung(SqliteDatabase& db, const QString& nummer);

struct PointData {
    QString quality;
    QString account;
    QString tanknumber;
    QString qualityname;
    QString itemnumber;
};
// The configuration of one point with its quality's name; empty values when none.
PointData AbgabestelleDaten(SqliteDatabase& db, int dvx, int point, const LogLine& log);

// Distinct qualities configured on any point, ascending.
QStringList qualityList(SqliteDatabase& db);

// --- products tab --------------------------------------------------------------------

struct PointRow {
    int point = 0;  // 1..10
    QString quality;
    QString account;
    QString tanknumber;
};
// The configured points of one controller, by point.
std::vector<PointRow> controllerPoints(SqliteDatabase& db, int dvx);
// Updates an existing point row (a missing row changes nothing); false on a failure.
bool savePoint(SqliteDatabase& db, int dvx, const PointRow& row, QString* error = nullptr);
// Name and item number as stored (no fallbacks), nullopt when the quality has no row.
std::optional<QualityDesignation> qualityDesignation(SqliteDatabase& db, const QString& quality);
bool saveQualityDesignation(SqliteDatabase& db, const QString& quality, const QualityDesignation& designation,
                            QString* error = nullptr);

}  // namespace korvel
