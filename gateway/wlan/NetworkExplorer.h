#pragma once
// The "Network-Explorer" window of the WLAN link: a memo of the traffic, filled only while
// it is shown. Lines read "hh:nn:ss:zzz" + two blanks + text.

#include "platform/Controls.h"

#include <QDateTime>
#include <QObject>

namespace korvel {

class NetworkExplorer : public QObject {
    Q_OBJECT
public:
    explicit NetworkExplorer(QObject* parent = nullptr);

    TMemo* const MemoNetwork;
    TButton* const ButtonClose;  // "close"
    TButton* const ButtonClr;    // "Clr"
    TButton* const ButtonX;      // "X"

    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    void toggle() { setVisible(!visible_); }
    // With separator: an empty line and a line of 44 "_" follow.
    void addLine(const QString& text, const QDateTime& now, bool separator = false);

signals:
    void visibleChanged(bool visible);

private:
    bool visible_ = false;
};

}  // namespace korvel
