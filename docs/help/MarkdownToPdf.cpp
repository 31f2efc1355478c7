// Build-time tool: turns a help document written in Markdown into the PDF that F1 opens.
//
//   korvel-help-pdf INPUT.md OUTPUT.pdf TITLE
//
// Runs with the offscreen platform; Qt lays the text out and paginates it.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

constexpr int kResolutionDpi = 300;
constexpr qreal kMarginMm = 20;
constexpr int kBodyPointSize = 10;
constexpr qreal kCellPadding = 4;

// Markdown tables come without padding; the cell text would touch the rules.
void padTables(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(kCellPadding);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        table->setFormat(format);
    }
}

int fail(const QString& text)
{
    std::fprintf(stderr, "korvel-help-pdf: %s\n", text.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: korvel-help-pdf INPUT.md OUTPUT.pdf TITLE"));

    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args[1]));
    const QString markdown = QString::fromUtf8(input.readAll());

    // Written beside and renamed, so a failed run never leaves half a PDF for F1 to open.
    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(args[2]));
    {
        QPdfWriter writer(&output);
        writer.setTitle(args[3]);
        writer.setCreator(QStringLiteral("Korvel"));
        writer.setResolution(kResolutionDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));

        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(kBodyPointSize);
        document.setDefaultFont(font);
        document.setMarkdown(markdown);
        padTables(document);
        document.print(&writer);
    }
    if (!output.commit())
        return fail(QStringLiteral("cannot write %1").arg(args[2]));
    return 0;
}
