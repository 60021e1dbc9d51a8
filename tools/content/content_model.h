#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <vector>

// What the wizard's pictures, settings files and documents are made from: readable sources that
// a translator edits (texts) and a designer edits (style, layout).

struct PageText {
    QString title;
    QString text;                  // instructions; "\n" separates paragraphs
    std::vector<QString> items;    // a list drawn in the content band, may be empty
    QString illustration;          // "router", "cabling", "search", "check", "globe", "wifi", "save" or empty
    std::vector<QString> captions; // captions of the page's fields, placed by the layout's "captions"
};

struct DocumentSection {
    QString heading;
    std::vector<QString> paragraphs;  // a paragraph starting with "- " is a list item
};

struct Document {
    QString file;                     // relative to the program directory, "/" separated
    QString title;
    QString subtitle;
    std::vector<DocumentSection> sections;
};

struct Language {
    QString code;                                  // folder name: "US", "DE"
    std::map<QString, QString> strings;            // OSTSTRING
    std::map<QString, QString> buttons;            // caption per BUTTON key stem ("NEXT")
    std::map<QString, PageText> pages;             // per OSTBACKGROUND page key
    std::map<QString, std::vector<QString>> labels;  // rows of the label pictures
    std::map<QString, QString> hints;              // WEPHINT, WPAHINT
    std::vector<QString> connectionTypes;          // captions of the connection-type chooser
    std::map<QString, QString> links;              // ostsetup.MLS keys
    std::vector<Document> documents;
    // Words of the dialog templates: template id -> control name -> its text or caption.
    std::map<QString, std::map<QString, QString>> templates;
};

struct Style {
    QColor brand, brandDark, accent, text, muted, band, bar, white;
    QString font;
    // Languages whose script the main font lacks: their font families, tried in order before it.
    std::map<QString, QStringList> languageFonts;
    // The font family of the dialogs of a language: the templates' own unless it has fonts of its own.
    QStringList families(const QString& languageCode) const;
};

struct Layout {
    QSize frame;
    QRect header, instructions, content, buttonBar;
    std::map<QString, QRect> frameButtons;
    std::map<QString, QRect> startPageButtons;
    int labelWidth = 200;
    int labelRowHeight = 34;
    QRect connectionRadios;  // x, y of the first radio; height = pitch
    // Where a page's field captions go: the first row's rectangle, one row every height pixels.
    std::map<QString, QRect> captions;
};

struct ContentSources {
    Style style;
    Layout layout;
    std::vector<Language> languages;
};

// Reads style.json, layout.json and the texts.json of every language folder under directory
// (a folder named by its two-letter code), US first.
// Throws std::runtime_error naming the file on a missing or malformed source.
ContentSources loadContentSources(const std::filesystem::path& directory);
