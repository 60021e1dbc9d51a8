/*
 * Renders a Document to an A4 PDF. html turns the title, subtitle and sections into styled rich
 * text, escaping every text taken from the document. writePdf lays that text out in a
 * QTextDocument sized to the printable area and prints it through a QPdfWriter.
 */
#include "documents.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <stdexcept>

namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString html(const Document& document, const Style& style, const QStringList& families)
{
    // The families are joined into one CSS list, so families "A" and "B" give font-family:'A',
    // 'B'.
    QString out = QStringLiteral("<html><body style=\"font-family:'%1'; color:%2;\">").arg(families.join("', '"), style.text.name());
    out += QStringLiteral("<p style=\"color:%1; font-size:11pt; font-weight:bold;\">TARVEX</p>").arg(style.brand.name());
    out += QStringLiteral("<h1 style=\"color:%1; font-size:24pt;\">%2</h1>").arg(style.brandDark.name(), escaped(document.title));
    if (!document.subtitle.isEmpty())
        out += QStringLiteral("<p style=\"color:%1; font-size:13pt;\">%2</p>").arg(style.muted.name(), escaped(document.subtitle));
    out += "<hr/>";
    for (const DocumentSection& section : document.sections) {
        out += QStringLiteral("<h2 style=\"color:%1; font-size:15pt;\">%2</h2>").arg(style.brand.name(), escaped(section.heading));
        bool inList = false;
        for (const QString& paragraph : section.paragraphs) {
            // A paragraph starting with "- " is a list item, with those two characters cut off.
            // Consecutive items share one ul, so "a", "- b", "- c", "d" give a paragraph a, a list
            // holding b and c, then a paragraph d.
            const bool item = paragraph.startsWith("- ");
            if (item && !inList)
                out += "<ul>";
            if (!item && inList)
                out += "</ul>";
            inList = item;
            out += item ? "<li>" + escaped(paragraph.mid(2)) + "</li>"
                        : "<p style=\"font-size:11pt;\">" + escaped(paragraph) + "</p>";
        }
        // Closes a list still open at the end of the section, so the next heading is not nested in
        // it.
        if (inList)
            out += "</ul>";
    }
    return out + "</body></html>";
}

}  // namespace

void writePdf(const Document& document, const Style& style, const QString& languageCode, const std::filesystem::path& path)
{
    QPdfWriter writer(QString::fromStdString(path.string()));
    writer.setTitle(document.title);
    writer.setCreator("Tarvex TRX-510 setup");
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    QTextDocument text;
    // Laid out for the writer's resolution, so that point sizes come out as points on paper.
    text.documentLayout()->setPaintDevice(&writer);
    const QStringList families = style.families(languageCode);
    QFont base;
    // The default font carries the same family list as the HTML, at 11 points, for any text the
    // inline styles do not size.
    base.setFamilies(families);
    base.setPointSizeF(11);
    text.setDefaultFont(base);
    text.setHtml(html(document, style, families));
    // The page is the printable area at 300 dpi. A4 less 20 mm margins is 170 by 257 mm, about
    // 2008 by 3035 pixels, and print breaks the text into pages of that size.
    text.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    text.print(&writer);
    // The writer reports no failure in this code, so a missing file afterwards is the only error
    // detected.
    if (!std::filesystem::exists(path))
        throw std::runtime_error(path.string() + ": could not be written");
}
