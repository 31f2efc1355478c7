/*
 * Runs the connection check as a command and returns its result as an exit code. It reads the
 * language from the data root's settings, starts a ConnectionCheck, and waits in a Qt event loop
 * until the check reports finished. It then prints each report line, using texts looked up by
 * number, and returns 0 or 1 from report.ok(). Each text comes from the installed language file
 * first and from the shipped resource second.
 */
#include "app/CheckCommand.h"

#include "platform/IniFile.h"
#include "shell/DataFolders.h"
#include "shell/UnitSprachwechsel.h"
#include "shell/UnitUserGlobalIniDatei.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace korvel {

std::function<QString(int)> CheckTexts(const QString& language)
{
    const QString code = NormalizeLanguage(language);
    // Both files sit behind shared_ptr so the returned lambda keeps them alive after this function
    // returns; each is loaded once here, not on every lookup.
    auto installed = std::make_shared<IniFile>(LanguageFilePath(code));
    installed->load();
    auto shipped = std::make_shared<IniFile>(QStringLiteral(":/korvel/data/") + code + QStringLiteral(".ini"));
    shipped->load();
    return [installed, shipped](int number) {
        const QString key = QString::number(number);
        const QString text = installed->readString(QStringLiteral("INDEX"), key);
        // An empty installed text falls back to the shipped one; a number missing from both yields
        // an empty string.
        return text.isEmpty() ? shipped->readString(QStringLiteral("INDEX"), key) : text;
    };
}

int RunCheck(int& argc, char** argv, const GatewayOptions& options)
{
    QCoreApplication app(argc, argv);
    const DataFolders folders = DataFolders::forRoot(ResolveDataRoot(options.dataRoot));
    SetUserFolders(folders);
    IniFile settings(SettingsFilePath());
    settings.load();
    const QString language =
        settings.readString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QStringLiteral("DE"));

    check::ConnectionCheck connectionCheck(check::CheckConfig::FromSettings(SettingsFilePath()));
    // Stays 1 if the event loop ends without finished having been emitted.
    int code = 1;
    QObject::connect(&connectionCheck, &check::ConnectionCheck::finished, &app, [&](const check::CheckReport& report) {
        // The texts are built at finish time with the language read at startup, so a language
        // change during the check is not seen.
        for (const QString& line : check::DescribeReport(report, CheckTexts(language)))
            std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        code = report.ok() ? 0 : 1;
        app.quit();
    });
    connectionCheck.start();
    app.exec();
    return code;
}

}  // namespace korvel
