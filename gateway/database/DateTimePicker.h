#pragma once
// A date picker as a control model: the date, and a change signal for a user's choice
// (setDate from code changes the date silently).

#include "platform/Controls.h"

#include <QDate>

namespace korvel {

class TDateTimePicker : public TControl {
    Q_OBJECT
public:
    TDateTimePicker(const QString& name, int textNumber, QObject* parent)
        : TControl(Kind::Edit, name, textNumber, parent)
    {
    }
    const QDate& Date() const { return date_; }
    void setDate(const QDate& date)
    {
        if (date_ == date)
            return;
        date_ = date;
        emit changed();
    }
    // A user's choice: sets the date, then raises onChange.
    void choose(const QDate& date)
    {
        if (!Enabled())
            return;
        setDate(date);
        emit onChange();
    }
signals:
    void onChange();

private:
    QDate date_;
};

}  // namespace korvel
