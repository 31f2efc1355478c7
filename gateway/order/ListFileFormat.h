#pragma once
// The layout of a saved list ("Orderlist.dat", "ExOrderlist.dat"): a JSON document that
// names itself and its list, the column headers for a reader's orientation, and every row's
// caption and sub-item texts in order.
//
//   {"format": "Korvel list", "version": 1, "list": "ListViewActiveOrders",
//    "columns": ["POINT+GERÄT", ...], "rows": [{"caption": "25", "subItems": ["4711", ...]}]}

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvel {

struct ListRowText {
    QString caption;
    QStringList subItems;
    bool operator==(const ListRowText&) const = default;
};

QByteArray SerializeListRows(const QString& listName, const QStringList& columns, const std::vector<ListRowText>& rows);
// The rows of a saved list; false with the reason for anything that is not such a file
// (then rows is left empty). The list name is not checked: the file name says which list.
bool ParseListRows(const QByteArray& content, std::vector<ListRowText>& rows, QString* error);

}  // namespace korvel
