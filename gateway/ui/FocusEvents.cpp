/*
 * Passes a widget's focus-in and focus-out events to callbacks through an event filter object
 * parented to the widget, so the filter is destroyed with it. Either callback may be empty and is
 * then skipped. No event is consumed, so the widget still handles its focus as usual.
 */
#include "ui/FocusEvents.h"

#include <QEvent>

namespace korvel {

namespace {

class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* widget, std::function<void()> entered, std::function<void()> left)
        : QObject(widget)
        , entered_(std::move(entered))
        , left_(std::move(left))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && entered_)
            entered_();
        else if (event->type() == QEvent::FocusOut && left_)
            left_();
        // Returns the base result, so the event goes on to the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
    std::function<void()> left_;
};

}  // namespace

void OnFocusChange(QWidget* widget, std::function<void()> entered, std::function<void()> left)
{
    // Not leaked: the widget owns the watcher as its parent.
    new FocusWatcher(widget, std::move(entered), std::move(left));
}

}  // namespace korvel
