/*
 * Reads and rewrites Qt Designer form files (.ui XML) that serve as the wizard's dialog templates.
 * readForm parses a file into a DOM or throws with the file and line. forEachWidget visits every
 * widget element at any depth, and wordsOf picks the string element of a widget's text or caption
 * property. Reading collects those strings by widget name. Writing puts given strings into a copy
 * of an English form, can swap every font family, and replaces the target only when its bytes
 * change.
 */
#include "dialog_templates.h"

#include <QDomDocument>
#include <QFile>

#include <set>
#include <stdexcept>

namespace {

// Both read failures throw std::runtime_error: a file that cannot be opened gives "file: cannot be
// read", and bad XML gives file:line: parser message, so callers see where a form is broken.
QDomDocument readForm(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.string() + ": cannot be read");
    QDomDocument document;
    QString message;
    int line = 0;
    if (!document.setContent(&in, &message, &line))
        throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + message.toStdString());
    return document;
}

// The string element of a control's text or caption property, null when it has none.
QDomElement wordsOf(const QDomElement& widget)
{
    // Only the first text or caption property counts. If that property has no string child, the
    // result is null even when a later property would have one.
    for (QDomElement property = widget.firstChildElement("property"); !property.isNull();
         property = property.nextSiblingElement("property")) {
        const QString name = property.attribute("name");
        if (name == QLatin1String("text") || name == QLatin1String("caption"))
            return property.firstChildElement("string");
    }
    return {};
}

template <class Visit>
void forEachWidget(const QDomDocument& document, Visit visit)
{
    // elementsByTagName searches the whole tree, so widgets nested in layouts and containers are
    // visited too, in document order.
    const QDomNodeList widgets = document.elementsByTagName("widget");
    for (int i = 0; i < widgets.size(); ++i)
        visit(widgets.at(i).toElement());
}

}  // namespace

TemplateWords readTemplateWords(const std::filesystem::path& file)
{
    TemplateWords words;
    forEachWidget(readForm(file), [&](const QDomElement& widget) {
        const QDomElement text = wordsOf(widget);
        // Words that are only whitespace are skipped, but kept words are stored untrimmed. Two
        // widgets with the same name leave the words of the later one that has any.
        if (!text.isNull() && !text.text().trimmed().isEmpty())
            words[widget.attribute("name")] = text.text();
    });
    return words;
}

std::map<QString, TemplateWords> readTemplateFolder(const std::filesystem::path& folder)
{
    std::map<QString, TemplateWords> out;
    // Only .ui files directly in the folder count, keyed by stem, so 102.ui becomes "102". Forms
    // that yield no words are left out of the map.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".ui")
            if (TemplateWords words = readTemplateWords(entry.path()); !words.empty())
                out[QString::fromStdString(entry.path().stem().string())] = std::move(words);
    return out;
}

void writeTranslatedTemplate(const std::filesystem::path& source, const TemplateWords& words, const QString& family,
                             const std::filesystem::path& target)
{
    QDomDocument document = readForm(source);
    std::set<QString> used;
    forEachWidget(document, [&](const QDomElement& widget) {
        const auto found = words.find(widget.attribute("name"));
        QDomElement text = wordsOf(widget);
        if (found == words.end() || text.isNull())
            return;
        // Every child of the string element is removed and one text node takes their place. The
        // element's own attributes stay as they were.
        while (text.hasChildNodes())
            text.removeChild(text.firstChild());
        text.appendChild(document.createTextNode(found->second));
        used.insert(found->first);
    });
    // This runs after all widgets are visited. A word whose name matched no widget with a text or
    // caption property throws before anything is written.
    for (const auto& [name, value] : words)
        if (used.count(name) == 0)
            throw std::runtime_error(source.string() + ": has no control " + name.toStdString() + " with words to translate");
    if (!family.isEmpty()) {
        // Every family element in the form gets the one family, whatever it named before. An empty
        // family leaves fonts alone.
        const QDomNodeList families = document.elementsByTagName("family");
        for (int i = 0; i < families.size(); ++i) {
            QDomElement element = families.at(i).toElement();
            while (element.hasChildNodes())
                element.removeChild(element.firstChild());
            element.appendChild(document.createTextNode(family));
        }
    }
    std::filesystem::create_directories(target.parent_path());
    // The form is written to the target name plus ".new", indented one space per level. Only then
    // is it compared with the real target and moved over it.
    QFile out(QString::fromStdString(target.string()) + ".new");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(document.toByteArray(1)) < 0)
        throw std::runtime_error(target.string() + ": could not be written");
    out.close();
    // Unchanged files keep their time, so that the bundles are not made again for nothing.
    QFile old(QString::fromStdString(target.string()));
    if (old.open(QIODevice::ReadOnly)) {
        QFile fresh(out.fileName());
        // If the output is equal byte for byte, the temporary file is removed and the target is
        // left untouched, keeping its modification time.
        if (fresh.open(QIODevice::ReadOnly) && old.readAll() == fresh.readAll()) {
            QFile::remove(out.fileName());
            return;
        }
        old.close();
    }
    // The old file is removed first because QFile::rename does not overwrite an existing file. If
    // the rename still fails, the .new file stays behind.
    QFile::remove(QString::fromStdString(target.string()));
    if (!QFile::rename(out.fileName(), QString::fromStdString(target.string())))
        throw std::runtime_error(target.string() + ": could not be written");
}
