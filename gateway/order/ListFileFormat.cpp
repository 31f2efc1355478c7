/*
 * Turns a list's rows into an indented JSON document tagged with a format name and version, and
 * reads such a document back into rows. SerializeListRows writes every row as an object holding a
 * caption and a string array of sub-items. ParseListRows checks the tag, the version and each row
 * through readRow before it hands back any rows, so on failure the caller's rows stay empty. The
 * reason for a failure is filled in only when an error pointer is given.
 */
#include "order/ListFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvel {

namespace {

const QString FormatName = QStringLiteral("Korvel list");
constexpr int FormatVersion = 1;

// Stores the reason only when the caller asked for one, and returns false so each check can return
// its result directly.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool readRow(const QJsonValue& value, ListRowText& row)
{
    // toObject yields an empty object for a non-object value, so reading caption and subItems
    // first is harmless and the isObject check below still rejects such a value.
    const QJsonObject object = value.toObject();
    const QJsonValue caption = object.value(QLatin1String("caption"));
    const QJsonValue subItems = object.value(QLatin1String("subItems"));
    if (!value.isObject() || !caption.isString() || !subItems.isArray())
        return false;
    row.caption = caption.toString();
    // A single non-string sub-item rejects the whole row; the partly filled row is then dropped by
    // the caller.
    for (const QJsonValue& text : subItems.toArray()) {
        if (!text.isString())
            return false;
        row.subItems.append(text.toString());
    }
    return true;
}

}  // namespace

QByteArray SerializeListRows(const QString& listName, const QStringList& columns, const std::vector<ListRowText>& rows)
{
    QJsonArray rowValues;
    for (const ListRowText& row : rows) {
        rowValues.append(QJsonObject{{QLatin1String("caption"), row.caption},
                                     {QLatin1String("subItems"), QJsonArray::fromStringList(row.subItems)}});
    }
    const QJsonObject document{{QLatin1String("format"), FormatName},
                               {QLatin1String("version"), FormatVersion},
                               {QLatin1String("list"), listName},
                               {QLatin1String("columns"), QJsonArray::fromStringList(columns)},
                               {QLatin1String("rows"), rowValues}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

bool ParseListRows(const QByteArray& content, std::vector<ListRowText>& rows, QString* error)
{
    rows.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (document.isNull())
        return fail(
            error,
            QStringLiteral("no list file: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("format")).toString() != FormatName)
        return fail(error, QStringLiteral("no list file: format is not \"%1\"").arg(FormatName));
    // toInt(-1) makes a missing or non-numeric version fail the check, because -1 never equals
    // FormatVersion.
    if (object.value(QLatin1String("version")).toInt(-1) != FormatVersion)
        return fail(error, QStringLiteral("list file version %1 is not supported")
                               .arg(object.value(QLatin1String("version")).toVariant().toString()));
    const QJsonValue rowValues = object.value(QLatin1String("rows"));
    if (!rowValues.isArray())
        return fail(error, QStringLiteral("list file without rows"));
    // Rows are collected apart and moved in only at the end, so rows stays cleared on any failure.
    std::vector<ListRowText> read;
    for (const QJsonValue& value : rowValues.toArray()) {
        ListRowText row;
        if (!readRow(value, row))
            return fail(error, QStringLiteral("list file row %1 is malformed").arg(read.size() + 1));
        read.push_back(std::move(row));
    }
    rows = std::move(read);
    return true;
}

}  // namespace korvel
