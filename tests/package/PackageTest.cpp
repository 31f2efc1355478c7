// The Debian packages as cpack builds them from this build tree: what they hold, what they
// depend on, what lintian says, and whether systemd accepts the unit as installed.
#include "shell/UnitDef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The build directory comes from a compile definition. cpack runs there and writes its packages
// under packages/.
const QString kBuild = QStringLiteral(KORVEL_BINARY_DIR);
const QString kPackages = kBuild + QStringLiteral("/packages");

// exitCode stays -1 when the tool did not finish in time or did not exit normally.
struct ToolRun {
    int exitCode = -1;
    QString output;  // standard output and error together
};

// Runs a tool from the build directory and waits at most 300000 ms, five minutes. An empty
// environment leaves the child with this process's environment, and a crash yields -1 together
// with the collected output.
ToolRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(kBuild);
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(300000))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromUtf8(process.readAll())};
}

// Builds the name package_version_arch.deb. KORVEL_DEB_ARCH must expand to a string literal, since
// it is joined to the format literal at compile time.
QString debFile(const QString& package)
{
    return kPackages +
           QStringLiteral("/%1_%2_" KORVEL_DEB_ARCH ".deb").arg(package, QString::fromLatin1(korvel::kProgramVersion));
}

// True when the tool is found on PATH.
bool have(const char* tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

class Packages : public ::testing::Test {
protected:
    // One cpack run for the whole suite; stale packages from an earlier run are removed first.
    static void SetUpTestSuite()
    {
        // Old .deb files are removed so that debFile cannot pick up a package from an earlier
        // build when cpack fails.
        for (const QString& old : QDir(kPackages).entryList({QStringLiteral("*.deb")}, QDir::Files))
            QFile::remove(kPackages + QLatin1Char('/') + old);
        // The result is kept for the whole suite, read by SetUp in every test, and freed in
        // TearDownTestSuite.
        cpack =
            new ToolRun(run(QStringLiteral(KORVEL_CPACK), {QStringLiteral("--config"), kBuild + "/CPackConfig.cmake"}));
    }
    static void TearDownTestSuite()
    {
        delete cpack;
        cpack = nullptr;
    }
    void SetUp() override
    {
        // A failed cpack run stops every test here and prints cpack's output. The dpkg-dev tools
        // are needed by all tests.
        ASSERT_EQ(cpack->exitCode, 0) << cpack->output.toStdString();
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
            ASSERT_TRUE(have(tool)) << tool << " missing (dpkg-dev)";
    }
    static ToolRun* cpack;
};
ToolRun* Packages::cpack = nullptr;

TEST_F(Packages, HoldTheProgramItsLibrariesDataServiceAndDesktopFiles)
{
    const struct {
        const char* package;
        std::vector<const char*> paths;
    } expected[] = {
        {"korvel",
         {"./usr/bin/Korvel", "./usr/lib/korvel/libqov3_32w.so", "./usr/lib/korvel/libqovx32.so",
          "./usr/share/korvel/Korvel RVL DE.pdf", "./usr/share/korvel/Korvel RVL EN.pdf",
          "./lib/systemd/system/korvel.service", "./usr/lib/sysusers.d/korvel.conf",
          "./lib/udev/rules.d/60-korvel-serial-latency.rules", "./usr/share/applications/org.korvel.Korvel.desktop",
          "./usr/share/icons/hicolor/scalable/apps/org.korvel.Korvel.svg",
          "./usr/share/metainfo/org.korvel.Korvel.metainfo.xml", "./usr/share/doc/korvel/copyright",
          "./usr/share/doc/korvel/changelog.gz", "./usr/share/man/man1/Korvel.1.gz"}},
        {"korvel-peers",
         {"./usr/bin/netman-peer", "./usr/bin/dvx-peer", "./usr/share/korvel-peers/orders.example",
          "./usr/share/doc/korvel-peers/copyright", "./usr/share/man/man1/netman-peer.1.gz"}},
    };
    for (const auto& e : expected) {
        // dpkg-deb lists one entry per line with the path last, so " path\n" matches the whole
        // path, including paths with spaces.
        const ToolRun listing = run("dpkg-deb", {"--contents", debFile(e.package)});
        ASSERT_EQ(listing.exitCode, 0) << listing.output.toStdString();
        for (const char* path : e.paths)
            EXPECT_TRUE(listing.output.contains(QStringLiteral(" %1\n").arg(QLatin1String(path))))
                << e.package << " lacks " << path << "\n"
                << listing.output.toStdString();
        // Each program in its one package: the gateway never ships a peer, nor the peers a library.
        EXPECT_EQ(listing.output.contains("netman-peer"), QLatin1String(e.package) == QLatin1String("korvel-peers"));
        // Plain substring checks: any mention of libqov in the peers' listing counts as shipping
        // the library.
        EXPECT_EQ(listing.output.contains("libqov"), QLatin1String(e.package) == QLatin1String("korvel"));
    }
}

TEST_F(Packages, DependOnTheSystemLibrariesTheProgramsLink)
{
    // Reads only the Depends field of the control file. Each package name is checked as a
    // substring.
    const ToolRun depends = run("dpkg-deb", {"--field", debFile("korvel"), "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
    for (const char* package : {"libqt6core6", "libqt6widgets6", "libqt6serialport6", "libsqlite3-0", "libexpat1",
                                "libsystemd0", "qt6-qpa-plugins", "adduser"})
        EXPECT_TRUE(depends.output.contains(QLatin1String(package)))
            << package << " missing: " << depends.output.toStdString();
    // The protocol and results libraries travel inside the package, so nothing outside provides them.
    EXPECT_FALSE(depends.output.contains("qov")) << depends.output.toStdString();

    const ToolRun peers = run("dpkg-deb", {"--field", debFile("korvel-peers"), "Depends"});
    // The peers must depend at least on the C library.
    EXPECT_TRUE(peers.output.contains("libc6")) << peers.output.toStdString();
}

TEST_F(Packages, LintianFindsNoError)
{
    if (!have("lintian"))
        GTEST_SKIP() << "lintian not installed: scripts/install-deps.sh installs it";
    // --fail-on error makes lintian exit non-zero on errors. The output is also searched for lines
    // starting with "E: ", so an error tag fails the test even when the exit code does not.
    const ToolRun lintian = run("lintian", {"--fail-on", "error", debFile("korvel"), debFile("korvel-peers")});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output.toStdString();
    EXPECT_FALSE(lintian.output.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)))
        << lintian.output.toStdString();
}

TEST_F(Packages, ExtractedProgramRunsWithItsPrivateLibraries)
{
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", debFile("korvel"), root.path()}).exitCode, 0);
    const ToolRun dynamic = run("readelf", {"-d", root.filePath("usr/bin/Korvel")});
    // readelf -d shows the library search path in brackets, so the program must carry
    // /usr/lib/korvel as its run path.
    EXPECT_TRUE(dynamic.output.contains("[/usr/lib/korvel]")) << dynamic.output.toStdString();
    // The RUNPATH points at the installed place; here the extracted copy stands in for it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the loader at the extracted libraries, since /usr/lib/korvel is not where they are
    // here.
    env.insert("LD_LIBRARY_PATH", root.filePath("usr/lib/korvel"));
    const ToolRun version = run(root.filePath("usr/bin/Korvel"), {"--version"}, env);
    EXPECT_EQ(version.exitCode, 0) << version.output.toStdString();
    // The program must print "Korvel" and its version and exit with 0.
    EXPECT_EQ(version.output.trimmed(), QStringLiteral("Korvel ") + QString::fromLatin1(korvel::kProgramVersion));
}

// A root of the package's files plus the system's own units, which every service's default
// dependencies (sysinit.target, …) name. Without them the probe below finds verify unusable.
bool prepareUnitRoot(const QTemporaryDir& root, QString* error)
{
    const ToolRun extract = run("dpkg-deb", {"-x", debFile("korvel"), root.path()});
    if (extract.exitCode != 0) {
        *error = extract.output;
        return false;
    }
    QDir().mkpath(root.filePath("usr/lib/systemd/system"));
    // Copying "/." copies the directory's contents, hidden files included, rather than the
    // directory itself.
    if (QFileInfo::exists("/usr/lib/systemd/system"))
        run("cp", {"-a", "/usr/lib/systemd/system/.", root.filePath("usr/lib/systemd/system")});
    return true;
}

TEST_F(Packages, InstalledUnitPassesSystemdVerify)
{
    if (!have("systemd-analyze"))
        GTEST_SKIP() << "systemd-analyze not installed (package systemd): the unit was not verified";
    QTemporaryDir root;
    QString error;
    ASSERT_TRUE(prepareUnitRoot(root, &error)) << error.toStdString();

    // Whether this machine can verify at all: a unit that is surely right.
    const QString probe = QStringLiteral("/lib/systemd/system/korvel-probe.service");
    // The probe is a minimal service that needs nothing beyond the program in the package.
    QFile probeFile(root.path() + probe);
    ASSERT_TRUE(probeFile.open(QIODevice::WriteOnly));
    probeFile.write("[Service]\nExecStart=/usr/bin/Korvel --version\n");
    probeFile.close();
    // If even this minimal unit fails, the machine cannot verify units, and the test is skipped
    // rather than failed.
    const ToolRun probed = run("systemd-analyze", {"verify", "--root=" + root.path(), probe});
    if (probed.exitCode != 0)
        GTEST_SKIP() << "systemd-analyze cannot verify units here (a container without systemd?): "
                     << probed.output.toStdString();

    const ToolRun verify =
        run("systemd-analyze", {"verify", "--root=" + root.path(), "/lib/systemd/system/korvel.service"});
    EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
    // Empty output is required too, so verify's warnings count as failures even with exit code 0.
    EXPECT_TRUE(verify.output.trimmed().isEmpty()) << verify.output.toStdString();
}

TEST_F(Packages, ServiceRunsAsKorvelInDialoutOnItsStateDirectoryWithoutClockRights)
{
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", debFile("korvel"), root.path()}).exitCode, 0);
    // Reads a file of the unpacked package as lines. A missing file gives an empty list, so every
    // check on it fails.
    const auto lines = [&](const char* path) {
        QFile file(root.filePath(QLatin1String(path)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
    };
    const QStringList unit = lines("lib/systemd/system/korvel.service");
    // QStringList::contains matches whole lines, so each setting must appear exactly as written.
    // "CapabilityBoundingSet=" with nothing after it is an empty bounding set.
    for (const char* setting : {"Type=notify", "ExecStart=/usr/bin/Korvel --headless --data-root %S/korvel",
                                "StateDirectory=korvel", "User=korvel", "SupplementaryGroups=dialout",
                                "Restart=on-failure", "CapabilityBoundingSet=", "NoNewPrivileges=yes"})
        EXPECT_TRUE(unit.contains(QLatin1String(setting))) << "korvel.service lacks " << setting;
    // There must be exactly one WatchdogSec line with a number, and no line may mention
    // CAP_SYS_TIME.
    EXPECT_TRUE(unit.filter(QRegularExpression("^WatchdogSec=\\d+")).size() == 1);
    EXPECT_TRUE(unit.filter("CAP_SYS_TIME").isEmpty());
    // In sysusers.d, an "m" line adds the user korvel to the group dialout.
    EXPECT_TRUE(lines("usr/lib/sysusers.d/korvel.conf").contains("m korvel dialout"));
    // The udev rule must set the latency timer attribute to 1, on exactly one line.
    EXPECT_TRUE(lines("lib/udev/rules.d/60-korvel-serial-latency.rules").filter("ATTR{latency_timer}=\"1\"").size() ==
                1);
}

TEST_F(Packages, ServiceAccountIsCreatedInDialout)
{
    if (!have("systemd-sysusers"))
        GTEST_SKIP() << "systemd-sysusers not installed (package systemd): the account file was not tried";
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", debFile("korvel"), root.path()}).exitCode, 0);
    // A copy of this machine's accounts, so dialout already has its fixed number.
    QDir().mkpath(root.filePath("etc"));
    // Copies this machine's passwd and group into the fresh root. The copy results are not
    // checked.
    for (const char* file : {"passwd", "group"})
        QFile::copy(QStringLiteral("/etc/") + QLatin1String(file),
                    root.filePath(QStringLiteral("etc/") + QLatin1String(file)));
    const ToolRun sysusers =
        run("systemd-sysusers", {"--root=" + root.path(), root.filePath("usr/lib/sysusers.d/korvel.conf")});
    ASSERT_EQ(sysusers.exitCode, 0) << sysusers.output.toStdString();
    const auto read = [&](const char* file) {
        QFile f(root.filePath(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The account needs /var/lib/korvel as its home and a shell ending in nologin. The multiline
    // option anchors the pattern to each line.
    EXPECT_TRUE(read("etc/passwd")
                    .contains(QRegularExpression("^korvel:x:\\d+:\\d+:[^:]*:/var/lib/korvel:[^:]*nologin$",
                                                 QRegularExpression::MultilineOption)))
        << read("etc/passwd").toStdString();
    // korvel must be among dialout's members, whether first, last or in between.
    EXPECT_TRUE(
        read("etc/group")
            .contains(QRegularExpression("^dialout:x:\\d+:(.*,)?korvel(,.*)?$", QRegularExpression::MultilineOption)))
        << read("etc/group").toStdString();
}

}  // namespace
