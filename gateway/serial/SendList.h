#pragma once
// SENDELISTE: telegram bodies waiting to be sent to the controllers, each sent at most
// three times until it is acknowledged. An entry is one repeat digit (earlier
// transmissions) followed by the body.
//
//   queued "0"+body --sent--> "1"+body at the end --sent--> "2"+body --sent--> dropped
//   any entry --acknowledged (same body)--> removed

#include <QString>
#include <QStringList>

namespace korvel::dvx {

class SendList {
public:
    static constexpr int kTransmissions = 3;

    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    const QStringList& entries() const { return entries_; }

    void append(const QString& body) { entries_.append(QStringLiteral("0") + body); }
    // Takes the first entry and re-queues it at the end unless this is its third
    // transmission. Returns the body to send.
    QString takeNext();
    // The controller acknowledged body: its re-queued copy goes, never another
    // controller's waiting telegram. False when no copy was waiting (third transmission).
    bool acknowledge(const QString& body);
    void clear() { entries_.clear(); }

private:
    QStringList entries_;
};

}  // namespace korvel::dvx
