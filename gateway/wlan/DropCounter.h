#pragma once
// Counts dropped datagrams or answers by reason and says so in the log without letting a
// flood flood the log: the first drop of a reason is logged at once, later ones at most
// once per second with the number dropped since the last line and in total.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>

namespace korvel {

class DropCounter {
public:
    explicit DropCounter(std::function<void(const QString&)> log)
        : log_(std::move(log))
    {
    }

    void drop(const QString& reason, const QString& detail);
    // Logs the drops not yet in a line (a flood that ended within the second).
    void flush();
    qint64 total(const QString& reason) const { return counts_.value(reason).total; }
    qint64 total() const;

private:
    struct Count {
        qint64 total = 0;
        qint64 sinceLine = 0;
        QElapsedTimer lastLine;
    };
    std::function<void(const QString&)> log_;
    QHash<QString, Count> counts_;
};

}  // namespace korvel
