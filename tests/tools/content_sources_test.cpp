// The language folders against the English one, and every text of the wizard's pictures against
// the room the pictures and the dialogs give it, in the fonts it is drawn in.

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>
#include <QRegularExpression>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "artwork.h"
#include "content_model.h"
#include "dialog_templates.h"
#include "language_codes.h"
#include "language_files.h"
#include "logic/language_table.h"

namespace fs = std::filesystem;

namespace {

// Both roots hang off OSTSETUP_SOURCE_DIR, so the tests read the source tree's content folders and
// dialog templates, not copies made by the build.
const fs::path kSources = fs::path(OSTSETUP_SOURCE_DIR) / "resources" / "content";
const fs::path kTemplates = fs::path(OSTSETUP_SOURCE_DIR) / "wizard" / "templates";

const ContentSources& sources()
{
    // A function-local static: the folders are read once, on the first call, and every test of the
    // binary then shares the same loaded sources.
    static const ContentSources loaded = loadContentSources(kSources);
    return loaded;
}

// The first loaded language is taken as the reference that every other language is compared
// against.
const Language& english() { return sources().languages.front(); }

// A linear search by code; an unknown code throws, and googletest reports the uncaught exception
// as a failure of the calling test.
const Language& language(const std::string& code)
{
    for (const Language& l : sources().languages)
        if (l.code.toStdString() == code)
            return l;
    throw std::runtime_error("no language " + code);
}

// The format placeholders of a text: %1, %d, %s; a lone "%" is a percent sign.
std::multiset<QString> placeholders(const QString& text)
{
    // A placeholder is "%" followed by digits or by one of d, s, u, x, f; for example "%1 of %s"
    // gives {"%1", "%s"}. A multiset keeps counts, so "%1 %1" differs from "%1", but order does
    // not matter.
    static const QRegularExpression pattern(QStringLiteral("%(\\d+|[dsuxf])"));
    std::multiset<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// Collects what is wrong with one language, each line naming the language and the key.
class Findings {
public:
    // Each finding becomes one line: Findings("DE").add("strings.X", "empty") appends "DE
    // strings.X: empty\n"; empty() is true only while nothing was added.
    explicit Findings(QString code) : code_(std::move(code)) {}
    void add(const QString& key, const QString& problem) { lines_ += QStringLiteral("%1 %2: %3\n").arg(code_, key, problem); }
    std::string text() const { return lines_.toStdString(); }
    bool empty() const { return lines_.isEmpty(); }

    // The same keys as English, none empty, the same placeholders.
    template <class Map, class Compare>
    void sameKeys(const QString& group, const Map& ours, const Map& theirs, Compare compare)
    {
        // The first pass walks the English keys, reporting those the language lacks and handing
        // each shared key to compare (the language's value first, English second). The second pass
        // reports keys only the language has. Keys are reported as "group.key".
        for (const auto& [key, value] : theirs) {
            const auto found = ours.find(key);
            if (found == ours.end())
                add(group + "." + key, QStringLiteral("missing"));
            else
                compare(group + "." + key, found->second, value);
        }
        for (const auto& [key, value] : ours)
            if (theirs.count(key) == 0)
                add(group + "." + key, QStringLiteral("not a key of the English folder"));
    }
    void text(const QString& key, const QString& ours, const QString& theirs)
    {
        // A blank text is a finding only when the English one is not blank. The placeholder sets
        // are compared as multisets, so a translation may reorder "%1 of %2" into "%2 of %1".
        if (ours.trimmed().isEmpty() && !theirs.trimmed().isEmpty())
            add(key, QStringLiteral("empty"));
        if (placeholders(ours) != placeholders(theirs))
            add(key, QStringLiteral("placeholders differ from the English \"%1\"").arg(theirs));
    }
    void rows(const QString& key, const std::vector<QString>& ours, const std::vector<QString>& theirs)
    {
        // A count mismatch is reported once; then only the common rows are compared, each under a
        // key like "labels.X[2]", so extra or missing rows give no further findings.
        if (ours.size() != theirs.size())
            add(key, QStringLiteral("%1 rows, English has %2").arg(ours.size()).arg(theirs.size()));
        for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
            text(QStringLiteral("%1[%2]").arg(key).arg(i), ours[i], theirs[i]);
    }

private:
    QString code_;
    QString lines_;
};

// Every 16-bit id is mapped to its language code; an int loop is used because a uint16 counter
// could never pass 0xffff. The distinct codes must number 20, each must have a folder, and each
// folder must be one of those codes.
TEST(LanguageFolders, EveryLanguageOfTheListAndOfTheSystemCodesHasAFolder)
{
    std::set<std::string> codes;
    for (int id = 0; id <= 0xffff; ++id)
        codes.insert(languageCodeFor(static_cast<std::uint16_t>(id)).toStdString());
    EXPECT_EQ(codes.size(), 20u);
    std::vector<std::string> present;
    for (const Language& l : sources().languages)
        present.push_back(l.code.toStdString());
    for (const std::string& code : codes)
        EXPECT_TRUE(std::find(present.begin(), present.end(), code) != present.end()) << "no folder resources/content/" << code;
    for (const std::string& code : present)
        EXPECT_EQ(codes.count(code), 1u) << "resources/content/" << code << " is no language the wizard can choose";
}

// The English template words must equal exactly what the template folder holds, with nothing
// missing and nothing extra.
TEST(LanguageFolders, EnglishWordsOfTheTemplatesAreTheTemplatesOwn)
{
    const auto own = readTemplateFolder(kTemplates);
    EXPECT_EQ(english().templates, own) << "resources/content/US/texts.json \"templates\" must list every word of "
                                           "wizard/templates, so that every language translates it";
}

// One instance per language code, English included (see the instantiation at the end).
class EveryLanguage : public ::testing::TestWithParam<std::string> {};

// Every text a translator owes: the keys of the English folder and no others, none empty, with
// the same placeholders; the same rows, captions and document parts; each language's own files.
TEST_P(EveryLanguage, HasEveryTextOfEnglish)
{
    // English is also compared against itself; for it, only the document checks can find anything.
    const Language& ours = language(GetParam());
    const Language& us = english();
    Findings findings(ours.code);
    // Adapts Findings::text to the (key, ours, theirs) form that sameKeys passes to compare.
    auto text = [&](const QString& key, const QString& a, const QString& b) { findings.text(key, a, b); };
    findings.sameKeys("strings", ours.strings, us.strings, text);
    findings.sameKeys("buttons", ours.buttons, us.buttons, text);
    findings.sameKeys("hints", ours.hints, us.hints, text);
    // Links are checked only for presence and non-emptiness, not for placeholders; the English
    // value is ignored.
    findings.sameKeys("links", ours.links, us.links, [&](const QString& key, const QString& a, const QString&) {
        if (a.isEmpty())
            findings.add(key, "empty");
    });
    // Labels are row vectors, so each shared key is compared row by row.
    findings.sameKeys("labels", ours.labels, us.labels,
                      [&](const QString& key, const auto& a, const auto& b) { findings.rows(key, a, b); });
    // The connection types are a plain list rather than a keyed map, so they are compared as rows
    // directly.
    findings.rows("connectionTypes", ours.connectionTypes, us.connectionTypes);
    // A page must keep the English page's picture exactly, while its title, text, items and
    // captions are each compared like other texts.
    findings.sameKeys("pages", ours.pages, us.pages, [&](const QString& key, const PageText& a, const PageText& b) {
        findings.text(key + ".title", a.title, b.title);
        findings.text(key + ".text", a.text, b.text);
        findings.rows(key + ".items", a.items, b.items);
        findings.rows(key + ".captions", a.captions, b.captions);
        if (a.illustration != b.illustration)
            findings.add(key + ".illustration", "not the English page's picture \"" + b.illustration + "\"");
    });
    // Templates nest one level further: each template's word map is compared in turn, giving keys
    // like "templates.<template>.<word>".
    findings.sameKeys("templates", ours.templates, us.templates, [&](const QString& key, const auto& a, const auto& b) {
        findings.sameKeys(key, a, b, text);
    });

    // The number of documents must match English; the collected file names are used below to
    // resolve the start page's links.
    if (ours.documents.size() != us.documents.size())
        findings.add("documents", QStringLiteral("%1 documents, English has %2").arg(ours.documents.size()).arg(us.documents.size()));
    std::set<QString> files;
    for (const Document& document : ours.documents) {
        files.insert(document.file);
        if (document.title.isEmpty() || document.sections.empty())
            findings.add("documents." + document.file, "no title or no sections");
        for (const DocumentSection& section : document.sections)
            if (section.heading.isEmpty() || section.paragraphs.empty())
                findings.add("documents." + document.file, "a section without heading or text");
        // A non-English document must not use a file name that an English document uses, so that
        // each language has its own files.
        if (ours.code != QLatin1String("US"))
            for (const Document& theirs : us.documents)
                if (document.file == theirs.file)
                    findings.add("documents." + document.file, "is the English document's file");
    }
    // The start page opens the documents through the settings file's links.
    for (const char* link : {"MLink", "QLink"}) {
        // A missing link was already reported by sameKeys, so it is skipped here. Backslashes
        // become slashes before the lookup, so "doc\\m.pdf" matches the file "doc/m.pdf"; the
        // message quotes the link as written.
        const auto found = ours.links.find(link);
        if (found == ours.links.end())
            continue;
        QString file = found->second;
        file.replace('\\', '/');
        if (files.count(file) == 0)
            findings.add(QStringLiteral("links.") + link, "names no document of the folder: " + found->second);
    }
    // All findings of the language go into a single failure message.
    EXPECT_TRUE(findings.empty()) << findings.text();
}

// The obstacles of a page picture: the controls of the dialogs drawn over it, the template's
// (those that are ever shown) and the frame's on that page.
struct Obstacle {
    // Formed as "<template id>/<widget name>", the same form used by the neverShown set and by the
    // frame control filter.
    QString name;
    QRect rect;
};

std::vector<Obstacle> templateControls(const QString& id)
{
    // Controls that the pages never show: the start page's spare links and label, the wireless
    // page's captions (the picture carries them), the frame's hidden OK and Cancel and its container.
    static const std::set<QString> neverShown = {"129/IDC_1055", "129/IDC_1048", "129/IDC_1049", "129/IDC_1050",
                                                 "129/IDC_1051", "145/IDC_STATIC_SSID", "145/IDC_STATIC_CHANNEL",
                                                 "145/IDC_STATIC_ENCRYPTION", "145/IDC_STATIC_KEY", "102/IDC_1",
                                                 "102/IDC_2", "102/IDC_1000"};
    // The template file is <templates>/<id>.ui; if it is missing, the test throws.
    QFile file(QString::fromStdString((kTemplates / (id.toStdString() + ".ui")).string()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no template " + id.toStdString());
    QDomDocument document;
    document.setContent(&file);
    std::vector<Obstacle> out;
    const QDomNodeList widgets = document.elementsByTagName("widget");
    // Index 0 is skipped: the first widget in document order is the form's root, the dialog
    // itself, which would cover the whole picture.
    for (int i = 1; i < widgets.size(); ++i) {
        const QDomElement widget = widgets.at(i).toElement();
        const QString name = widget.attribute("name");
        if (neverShown.count(id + "/" + name) != 0)
            continue;
        // Only widgets that have a geometry property become obstacles, with the rect read from its
        // x, y, width and height elements.
        for (QDomElement p = widget.firstChildElement("property"); !p.isNull(); p = p.nextSiblingElement("property"))
            if (p.attribute("name") == QLatin1String("geometry")) {
                const QDomElement r = p.firstChildElement("rect");
                auto v = [&](const char* tag) { return r.firstChildElement(tag).text().toInt(); };
                out.push_back({id + "/" + name, QRect(v("x"), v("y"), v("width"), v("height"))});
            }
    }
    return out;
}

// Which dialogs a page picture lies under, and which of the frame's controls show there.
struct PictureUse {
    // Used both as the name passed to pageBackground and as the picture name that recorded
    // placements carry.
    const char* picture;
    std::vector<const char*> templates;
    std::vector<const char*> frameControls;
};

const std::vector<PictureUse>& pictureUses()
{
    // Most pages show the same three frame controls. PAGE12 shows only IDC_1006, and PAGEWAN_OTHER
    // adds IDC_1058. A picture under several templates, such as PAGE07, must avoid the controls of
    // all of them.
    static const std::vector<const char*> inner = {"IDC_1004", "IDC_1005", "IDC_1003"};
    static const std::vector<PictureUse> uses = {
        {"START", {"129"}, {"IDC_1002", "IDC_1003", "IDC_1052", "IDC_1053"}},
        {"PAGE01", {"130"}, inner},
        {"PAGE02", {"131"}, inner},
        {"PAGE03", {"132"}, inner},
        {"PAGE04", {"136"}, inner},
        {"PAGE05", {"137"}, inner},
        {"PAGE06A", {"138"}, inner},
        {"PAGE06B", {"138"}, inner},
        {"PAGE07", {"140", "141"}, inner},
        {"PAGE08", {"145"}, inner},
        {"PAGE09A", {"135"}, inner},
        {"PAGE09B", {"135"}, inner},
        {"PAGE09C", {"135"}, inner},
        {"PAGE10", {"146"}, inner},
        {"PAGE11", {"147"}, inner},
        {"PAGE12", {"148"}, {"IDC_1006"}},
        {"PAGEWAN_OTHER", {"142", "143", "144"}, {"IDC_1004", "IDC_1005", "IDC_1003", "IDC_1058"}},
        {"CHOOSER", {"139"}, inner},
    };
    return uses;
}

// The named fonts of the language that draw every letter of the text, or the letters none draws.
QString lettersWithoutGlyph(const QString& text, const QStringList& families)
{
    // toUcs4 turns a letter outside the Basic Multilingual Plane into one char32_t instead of a
    // surrogate pair. A letter counts as drawn only if a listed family itself supports it; the
    // family-name check means that a substitute font chosen by Qt does not count. Each letter
    // without a glyph is appended once for every time it occurs.
    QString missing;
    const auto letters = text.toUcs4();
    for (const char32_t letter : letters) {
        if (QChar::isSpace(letter) || QChar::category(letter) == QChar::Other_Control)
            continue;
        bool drawn = false;
        for (const QString& family : families) {
            QFont font(family);
            font.setPixelSize(15);
            const QRawFont raw = QRawFont::fromFont(font);
            if (raw.isValid() && raw.familyName() == family && raw.supportsCharacter(letter)) {
                drawn = true;
                break;
            }
        }
        if (!drawn)
            missing += QString::fromUcs4(&letter, 1);
    }
    return missing;
}

// Every text of every picture of the language, drawn as the content generator draws it: it fits
// the room the layout gives it, no control of the page lies over it, no other text runs into it,
// and the language's fonts have a glyph for every letter.
TEST_P(EveryLanguage, EveryTextOfThePicturesFits)
{
    // recordTexts must be called before any drawing call: every picture drawn afterwards appends
    // its placed texts to placements.
    const Language& ours = language(GetParam());
    std::vector<TextPlacement> placements;
    Artwork art(sources().style, sources().layout, ours.code);
    art.recordTexts(&placements);
    for (const PictureUse& use : pictureUses())
        art.pageBackground(ours, use.picture);
    for (const auto& [stem, caption] : ours.buttons) {
        // The four start page buttons are measured against the start page's rects and all others
        // against the frame's. slot maps a stem to its layout key, for example "EXIT" to "close".
        // An unmapped stem makes at() throw.
        const bool startPage = stem == "MANUAL" || stem == "QIG" || stem == "ACROBAT" || stem == "SUPPORT";
        static const std::map<QString, QString> slot = {{"QUICK_INSTALL", "quickInstall"}, {"NEXT", "next"}, {"BACK", "back"},
                                                        {"EXIT", "close"}, {"BIG_EXIT", "bigExit"}, {"CLOSE", "close"},
                                                        {"ACROBAT", "acrobat"}, {"MANUAL", "manual"}, {"QIG", "qig"},
                                                        {"SUPPORT", "support"}};
        const auto& rects = startPage ? sources().layout.startPageButtons : sources().layout.frameButtons;
        art.buttonFace("BTN_" + stem, caption, rects.at(slot.at(stem)).size(), false);
    }
    for (const auto& [key, rows] : ours.labels)
        art.labelPicture(key, rows);
    for (const auto& [key, hint] : ours.hints)
        art.hintPicture(key, hint);

    const QStringList families = sources().style.families(ours.code);
    // The frame template is read once here and filtered per picture by that picture's
    // frameControls.
    const std::vector<Obstacle> frame = templateControls("102");
    Findings findings(ours.code);
    for (const TextPlacement& placed : placements) {
        const QString where = placed.picture + " " + placed.part;
        // needed is the rect the text takes when drawn, and box is the room the layout gives it;
        // the text fits only if box contains needed.
        if (!placed.box.contains(placed.needed))
            findings.add(where, QStringLiteral("\"%1\" needs %2x%3 at (%4,%5), has %6x%7 at (%8,%9)")
                                    .arg(placed.text)
                                    .arg(placed.needed.width()).arg(placed.needed.height())
                                    .arg(placed.needed.x()).arg(placed.needed.y())
                                    .arg(placed.box.width()).arg(placed.box.height())
                                    .arg(placed.box.x()).arg(placed.box.y()));
        // For a button already at or below the smallest pixel size, the text's advance at that
        // font is compared with the box width. This catches captions that no further shrinking can
        // fit.
        if (placed.picture.startsWith("BTN_") && placed.font.pixelSize() <= Artwork::kSmallestButtonPixels &&
            QFontMetrics(placed.font).horizontalAdvance(placed.text) > placed.box.width())
            findings.add(where, "\"" + placed.text + "\" does not fit the button even in the dialogs' own size of letters");
        if (const QString missing = lettersWithoutGlyph(placed.text, families); !missing.isEmpty())
            findings.add(where, QStringLiteral("no font of %1 draws \"%2\"").arg(families.join(", "), missing));
        // Only page pictures listed in pictureUses have obstacles; button, label and hint pictures
        // are checked only for size and glyphs.
        for (const PictureUse& use : pictureUses()) {
            if (placed.picture != QLatin1String(use.picture))
                continue;
            std::vector<Obstacle> obstacles;
            for (const char* id : use.templates)
                for (const Obstacle& o : templateControls(id))
                    obstacles.push_back(o);
            for (const Obstacle& o : frame)
                for (const char* name : use.frameControls)
                    if (o.name == QStringLiteral("102/") + name)
                        obstacles.push_back(o);
            for (const Obstacle& o : obstacles)
                if (placed.needed.intersects(o.rect))
                    findings.add(where, QStringLiteral("\"%1\" runs under the control %2").arg(placed.text, o.name));
            // Each overlapping pair is reported once, under the part that sorts first: parts "a"
            // and "b" that overlap give one finding, at "a".
            for (const TextPlacement& other : placements)
                if (&other != &placed && other.picture == placed.picture && other.part > placed.part &&
                    other.needed.intersects(placed.needed))
                    findings.add(where, "runs into " + other.part + " \"" + other.text + "\"");
        }
    }
    EXPECT_TRUE(findings.empty()) << findings.text();
}

// The parameter name generator uses the code itself as the test name suffix, so every code must be
// a valid googletest name.
INSTANTIATE_TEST_SUITE_P(Content, EveryLanguage, ::testing::ValuesIn(languageCodes()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace

// The overwrite flag 0 keeps any QT_QPA_PLATFORM already set. A QGuiApplication must exist before
// QFont, QRawFont or QFontMetrics are used, so it is created before any test runs.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
