/*
 * Keeps the process-wide exception reporter in a function-local static and demangles exception
 * type names for it. ReportException does nothing until a reporter has been set.
 */
#include "shell/ApplicationEvents.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace korvel {

QString ExceptionClassName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangled name is allocated with malloc and freed through std::free. If demangling
    // fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : mangled);
}

namespace {

ExceptionReporter& reporter()
{
    static ExceptionReporter function;
    return function;
}

}  // namespace

void SetExceptionReporter(ExceptionReporter function)
{
    reporter() = std::move(function);
}

void ReportException(const QObject* sender, const QString& exceptionClass, const QString& message)
{
    if (!reporter())
        return;
    try {
        reporter()(sender, exceptionClass, message);
    } catch (...) {
        // The reporter itself failed (disk full): nothing more can be done here.
    }
}

}  // namespace korvel
