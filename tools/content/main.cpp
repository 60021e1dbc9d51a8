// Builds the wizard's content from readable sources: for each language folder the page pictures,
// button faces, label pictures, VIVEVI.DAT and documents; ostsetup.MLS; the program's bitmaps;
// and for each language but English, the words of its module (bundle/CODE/strings.ini and its
// dialog templates, bundle/CODE/templates/*.ui, made from the English ones in TEMPLATES_DIR).
//
//   wizard-content SOURCES_DIR TEMPLATES_DIR OUTPUT_DIR

#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "artwork.h"
#include "dialog_templates.h"
#include "content_model.h"
#include "documents.h"
#include "language_files.h"

namespace fs = std::filesystem;

namespace {

// Each page key gives one background picture (PAGE01 gives page01.png) and one OSTBACKGROUND entry
// of VIVEVI.DAT. The label and hint keys below do the same for their pictures.
const char* const kPageKeys[] = {"START",   "PAGE01",  "PAGE02",  "PAGE03",  "PAGE04",  "PAGE05",
                                 "PAGE06A", "PAGE06B", "PAGE07",  "PAGE08",  "PAGE09A", "PAGE09B",
                                 "PAGE09C", "PAGE10",  "PAGE11",  "PAGE12",  "PAGEWAN_OTHER"};
const char* const kLabelKeys[] = {"CLONE_MAC_LABEL", "IPLABEL", "PPPOELABEL", "PPTPLABEL",
                                  "L2TPLABEL",       "BIGPONDLABEL", "WEPLABEL", "WPALABEL"};
const char* const kHintKeys[] = {"WEPHINT", "WPAHINT"};

// Button stems with the rectangle that gives their face size.
struct ButtonSlot {
    // stem names the button's caption in the language and its picture keys. layoutName is looked
    // up in the layout's rectangles, and startPage picks the start page's map instead of the
    // frame's.
    const char* stem;
    const char* layoutName;
    bool startPage;
};
// EXIT and CLOSE share the close rectangle, so both faces come out the same size.
const ButtonSlot kButtons[] = {
    {"QUICK_INSTALL", "quickInstall", false}, {"NEXT", "next", false},     {"BACK", "back", false},
    {"EXIT", "close", false},                 {"BIG_EXIT", "bigExit", false}, {"CLOSE", "close", false},
    {"ACROBAT", "acrobat", true},             {"MANUAL", "manual", true}, {"QIG", "qig", true},
    {"SUPPORT", "support", true},
};

// Creates the folder first. Files ending in .jpg are saved at quality 92, other formats with the
// writer's defaults, and a null image counts as a write failure.
void save(const QImage& image, const fs::path& path)
{
    fs::create_directories(path.parent_path());
    QImageWriter writer(QString::fromStdString(path.string()));
    if (path.extension() == ".jpg")
        writer.setQuality(92);
    if (image.isNull() || !writer.write(image))
        throw std::runtime_error(path.string() + ": could not be written");
}

// Looks up a language's text or a layout rectangle and throws, naming the language folder and the
// key, when it is absent. A missing entry therefore stops the build instead of giving an empty
// picture.
template <class Map>
const typename Map::mapped_type& required(const Map& map, const QString& key, const Language& language)
{
    const auto it = map.find(key);
    if (it == map.end())
        throw std::runtime_error("Resource/" + language.code.toStdString() + ": no text for \"" + key.toStdString() + "\"");
    return it->second;
}

// What a screen reader says for a caption: "Next  >" is "Next".
QString spoken(const QString& caption)
{
    QString words = caption;
    // Angle brackets are dropped, then simplified collapses the remaining runs of blanks and trims
    // the ends: "< Back" gives "Back".
    words.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return words.simplified();
}

// Section OSTNAMES: the words that the pictures show, for the controls that show them, so that
// screen readers say them. Keys: BTN_<stem>; a page key (its title) with <key>_TEXT (its text)
// and <key>_<n> (its n-th field caption); a label key (all its rows) with <key>_<n> (row n);
// a hint key; CONNECTION_<n> (the n-th connection type).
void writeNames(const Language& language, ProfileFile& vivevi)
{
    const QString section = QStringLiteral("OSTNAMES");
    // Numbers from 1: captions "User" and "Password" of PAGE03 give PAGE03_1 and PAGE03_2.
    auto numbered = [&](const QString& key, const std::vector<QString>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            vivevi.set(section, QStringLiteral("%1_%2").arg(key).arg(i + 1), spoken(texts[i]));
    };
    for (const auto& [stem, caption] : language.buttons)
        vivevi.set(section, QStringLiteral("BTN_") + stem, spoken(caption));
    for (const auto& [key, page] : language.pages) {
        vivevi.set(section, key, spoken(page.title));
        // The page text is stored as it stands, without spoken, unlike titles and captions.
        vivevi.set(section, key + QStringLiteral("_TEXT"), page.text);
        numbered(key, page.captions);
    }
    for (const auto& [key, rows] : language.labels) {
        QStringList all;
        for (const QString& row : rows)
            all.append(spoken(row));
        // A label's own key gets all its rows joined with ", ", in addition to one key per row.
        vivevi.set(section, key, all.join(QStringLiteral(", ")));
        numbered(key, rows);
    }
    for (const auto& [key, hint] : language.hints)
        vivevi.set(section, key, spoken(hint));
    numbered(QStringLiteral("CONNECTION"), language.connectionTypes);
}

void buildLanguage(const ContentSources& sources, const Artwork& art, const Language& language, const fs::path& out)
{
    const fs::path folder = out / "Resource" / language.code.toStdString();
    ProfileFile vivevi;
    // OSTSTRING is set first, so in VIVEVI.DAT it comes before BUTTON, OSTBACKGROUND and OSTNAMES,
    // the order in which their first entries are set.
    for (const auto& [key, value] : language.strings)
        vivevi.set("OSTSTRING", key, value);

    for (const ButtonSlot& slot : kButtons) {
        const auto& rects = slot.startPage ? sources.layout.startPageButtons : sources.layout.frameButtons;
        const QRect rect = required(rects, slot.layoutName, language);
        const QString caption = required(language.buttons, slot.stem, language);
        // Each button gets a normal and a hover face. NEXT gives btn_next_n.png and
        // btn_next_h.png, listed under BUTTON as BTN_NEXT_N and BTN_NEXT_H.
        for (const bool hover : {false, true}) {
            const QString key = QStringLiteral("BTN_%1_%2").arg(slot.stem, hover ? "H" : "N");
            save(art.buttonFace(QStringLiteral("BTN_%1").arg(slot.stem), caption, rect.size(), hover),
                 folder / buttonFile(key).toStdString());
            vivevi.set("BUTTON", key, buttonFile(key));
        }
    }
    for (const char* key : kPageKeys) {
        save(art.pageBackground(language, key), folder / backgroundFile(key).toStdString());
        vivevi.set("OSTBACKGROUND", key, backgroundFile(key));
    }
    for (const char* key : kLabelKeys) {
        save(art.labelPicture(key, required(language.labels, key, language)), folder / backgroundFile(key).toStdString());
        vivevi.set("OSTBACKGROUND", key, backgroundFile(key));
    }
    for (const char* key : kHintKeys) {
        save(art.hintPicture(key, required(language.hints, key, language)), folder / backgroundFile(key).toStdString());
        vivevi.set("OSTBACKGROUND", key, backgroundFile(key));
    }
    writeNames(language, vivevi);
    vivevi.write(folder / "VIVEVI.DAT");

    // Each language also gets its own connection chooser picture, outside its Resource folder.
    save(art.connectionChooser(language), out / "bitmaps" / language.code.toStdString() / "175.jpg");
    for (const Document& document : language.documents) {
        // Document file names are relative to the output folder, not to the language's folder.
        const fs::path path = out / document.file.toStdString();
        fs::create_directories(path.parent_path());
        writePdf(document, sources.style, language.code, path);
    }
}

// The words of a language module: its string table and its dialog templates.
void buildModuleWords(const ContentSources& sources, const Language& language, const fs::path& templates, const fs::path& out)
{
    const fs::path folder = out / "bundle" / language.code.toStdString();
    writeStringTable(language, folder / "strings.ini");
    const QStringList families = sources.style.families(language.code);
    // The first family is forced into the forms only when the language names more than one. With
    // one family or none, the forms keep their fonts.
    const QString family = families.size() > 1 ? families.front() : QString();
    // All template ids are checked before any form is written, so words for a form that does not
    // exist stop the build before this module's templates are touched.
    for (const auto& [id, words] : language.templates)
        if (!fs::exists(templates / (id.toStdString() + ".ui")))
            throw std::runtime_error("Resource/" + language.code.toStdString() + ": words for template " + id.toStdString() +
                                     ", which does not exist");
    // Every English form is written for the module, including those without words, so each module
    // gets a complete set. A form without words changes only in its font family, if one is given.
    for (const auto& entry : fs::directory_iterator(templates)) {
        if (entry.path().extension() != ".ui")
            continue;
        const auto words = language.templates.find(QString::fromStdString(entry.path().stem().string()));
        writeTranslatedTemplate(entry.path(), words != language.templates.end() ? words->second : TemplateWords{}, family,
                                folder / "templates" / entry.path().filename());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: wizard-content SOURCES_DIR TEMPLATES_DIR OUTPUT_DIR\n";
        return 2;
    }
    // Pictures and documents need no display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The setenv above passes 0 as its last argument, so a platform the caller already set is
    // kept. A QGuiApplication must exist before fonts, images and PDF writers are used.
    QGuiApplication application(argc, argv);
    try {
        const ContentSources sources = loadContentSources(argv[1]);
        const fs::path templates = argv[2];
        const fs::path out = argv[3];
        const Artwork art(sources.style, sources.layout);
        ProfileFile mls;
        for (const Language& language : sources.languages) {
            // The per-language Artwork gets the language code. The one made above without it
            // serves the program bitmaps and the shared chooser picture.
            buildLanguage(sources, Artwork(sources.style, sources.layout, language.code), language, out);
            // English keeps the words of the templates themselves, so only other languages get a
            // folder under bundle.
            if (language.code != QLatin1String("US"))
                buildModuleWords(sources, language, templates, out);
            // Each language becomes a section of ostsetup.MLS, named by its code and holding its
            // links.
            for (const auto& [key, value] : language.links)
                mls.set(language.code, key, value);
        }
        mls.write(out / "Resource" / "ostsetup.MLS");
        for (const int id : {128, 167, 168, 169, 185, 186, 187, 188, 200, 201})
            save(art.programBitmap(id), out / "bitmaps" / (std::to_string(id) + ".png"));
        // The shared chooser picture is taken from the first language in the sources.
        save(art.connectionChooser(sources.languages.front()), out / "bitmaps" / "175.jpg");
    } catch (const std::exception& e) {
        std::cerr << "wizard-content: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
