/*
 * A queue of telegram bodies, each with a leading repeat digit; takeNext rotates entries and
 * acknowledge removes them.
 */
#include "serial/SendList.h"

namespace korvel::dvx {

QString SendList::takeNext()
{
    if (entries_.isEmpty())
        return {};
    const QString entry = entries_.takeFirst();
    // For example, "1ABC" gives repeat 1 and goes back as "2ABC"; "2ABC" is sent and then dropped.
    // An empty entry is never re-queued.
    const int repeat = entry.isEmpty() ? kTransmissions : entry.at(0).digitValue();
    const QString body = entry.mid(1);
    if (repeat >= 0 && repeat + 1 < kTransmissions)
        entries_.append(QString::number(repeat + 1) + body);
    return body;
}

bool SendList::acknowledge(const QString& body)
{
    for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
        if (entries_[i].mid(1) == body) {
            entries_.removeAt(i);
            return true;
        }
    }
    return false;
}

}  // namespace korvel::dvx
