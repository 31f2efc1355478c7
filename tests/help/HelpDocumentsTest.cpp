// The help documents F1 opens: built beside the program, readable PDFs, every section there.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// One help document per language. The language code names the PDF, markdown names its source file,
// and each topic must match exactly one heading.
struct HelpDocument {
    const char* language;
    const char* markdown;
    std::vector<const char*> topics;  // what a workshop needs to find in it
};

// German and English documents, with the same eight topics in each language.
const std::vector<HelpDocument> kDocuments = {
    {"DE",
     "de.md",
     {"Installation", "Erster Start", "Die Einstellungen", "Die Reiter", "Korvel als Dienst",
      "Die Gegenstellen für Techniker", "Eine Zapfstelle wird abgelehnt", "Die Leitung schweigt"}},
    {"EN",
     "en.md",
     {"Installation", "First start", "The settings", "The tabs", "Korvel as a service", "The peers for technicians",
      "A point is refused", "The line is silent"}},
};

QString pdfPath(const HelpDocument& d)
{
    // The PDFs are built in the gateway folder of the binary directory, one per language.
    return QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel RVL %1.pdf").arg(QLatin1String(d.language));
}

// Standard output of a poppler tool, or an empty text when it fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A run that exceeds 60 s or exits nonzero yields the empty text, which the tests treat as an
    // unreadable PDF.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList sectionHeadings(const QString& markdownFile)
{
    QFile file(QStringLiteral(KORVEL_SOURCE_DIR "/docs/help/") + markdownFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList headings;
    // The pattern matches headings of levels one to three; MultilineOption makes ^ and $ match at
    // every line.
    static const QRegularExpression heading(QStringLiteral("^#{1,3} +(.+)$"), QRegularExpression::MultilineOption);
    for (auto match = heading.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
        headings << match.next().captured(1).trimmed();
    return headings;
}

class HelpDocuments : public ::testing::TestWithParam<HelpDocument> {
protected:
    void SetUp() override
    {
        // Both tools are needed. If either is missing, every test of the suite is skipped rather
        // than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed: scripts/install-deps.sh installs them";
    }
};

TEST_P(HelpDocuments, OpenWithTitleAndPages)
{
    const HelpDocument& d = GetParam();
    ASSERT_TRUE(QFile::exists(pdfPath(d))) << pdfPath(d).toStdString();
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath(d)});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo cannot read " << pdfPath(d).toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Title: +Korvel RVL %1").arg(QLatin1String(d.language)))))
        << info.toStdString();
    // 595 by 842 points is A4; a fractional width is allowed.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.\\d+)? x 842"))))
        << "A4 expected: " << info.toStdString();
    // If the Pages line is missing, the count is 0 and the check below fails.
    const int pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2);
}

TEST_P(HelpDocuments, HoldEverySectionOfTheirSourceAndTheTopicsAWorkshopNeeds)
{
    const HelpDocument& d = GetParam();
    // Layout breaks lines anywhere; compare the words only.
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath(d), QStringLiteral("-")})
                             .simplified();
    ASSERT_FALSE(text.isEmpty()) << "pdftotext cannot read " << pdfPath(d).toStdString();
    const QStringList headings = sectionHeadings(QLatin1String(d.markdown));
    // A missing source file gives no headings, so it fails here whenever topics are listed.
    ASSERT_GE(headings.size(), static_cast<qsizetype>(d.topics.size()));
    for (const QString& heading : headings)
        EXPECT_TRUE(text.contains(heading.simplified())) << "section missing: " << heading.toStdString();
    for (const char* topic : d.topics)
        EXPECT_TRUE(headings.filter(QString::fromUtf8(topic)).size() == 1) << "no section on: " << topic;
}

// Test names end in the language code, for example
// Languages/HelpDocuments.OpenWithTitleAndPages/DE.
INSTANTIATE_TEST_SUITE_P(Languages, HelpDocuments, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.language); });

}  // namespace
