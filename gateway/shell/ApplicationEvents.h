#pragma once
// The application object with the last line of defence: an exception that leaves an event
// handler is caught where the event was dispatched, reported, and the loop carries on.

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QEvent;

namespace korvel {

// Readable class name of the exception object ("std::runtime_error").
QString ExceptionClassName(const std::exception& e);

using ExceptionReporter =
    std::function<void(const QObject* sender, const QString& exceptionClass, const QString& message)>;

// Where caught exceptions go (the main form's error log); process-wide.
void SetExceptionReporter(ExceptionReporter reporter);
// Hands one caught exception to the reporter; never throws.
void ReportException(const QObject* sender, const QString& exceptionClass, const QString& message);

template <class Base>
class ExceptionCatchingApplication : public Base {
public:
    using Base::Base;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return Base::notify(receiver, event);
        } catch (const std::exception& e) {
            ReportException(receiver, ExceptionClassName(e), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ReportException(receiver, QStringLiteral("unknown"), QStringLiteral("unknown exception"));
        }
        return false;
    }
};

}  // namespace korvel
