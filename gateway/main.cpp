// Korvel, the workshop gateway: the window, or with --headless the same gateway without one.

#include "app/CheckCommand.h"
#include "app/ProgramEntry.h"
#include "ui/RunGui.h"

#include <QStringList>

#include <cstdio>

namespace {

// Every argument, argv[0] included, is decoded with the local 8-bit codec.
QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A set platform variable counts as a display, as does an X11 or Wayland display variable.
bool displayAvailable()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    korvel::GatewayOptions options = korvel::ParseGatewayOptions(argumentList(argc, argv));
    // The version is printed only when the options parsed cleanly; a parse error falls through to
    // the usage text.
    if (options.version && options.error.isEmpty()) {
        std::printf("%s\n", korvel::GatewayVersion().toLocal8Bit().constData());
        return 0;
    }
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "%s\n", options.error.toLocal8Bit().constData());
        std::fprintf(stderr, "%s\n", korvel::GatewayUsage().toLocal8Bit().constData());
        // Requested help exits with 0 even alongside a parse error; an error alone exits with 1,
        // both after the usage text.
        return options.help ? 0 : 1;
    }
    // The check runs before the display test, so it never takes the headless fallback below.
    if (options.check)
        return korvel::RunCheck(argc, argv, options);
    if (!options.headless && !displayAvailable()) {
        std::fprintf(stderr, "Korvel: no display, running headless\n");
        options.headless = true;
    }
    return options.headless ? korvel::RunHeadless(argc, argv, options) : korvel::RunGui(argc, argv, options);
}
