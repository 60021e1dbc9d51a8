/*
 * Reads the wizard's JSON sources with nlohmann::json into plain structs: style.json and
 * layout.json first, then each language folder's texts.json. Required keys are fetched with at()
 * and optional ones with value() and a default. Any json exception, from a missing key or a wrong
 * type, is rethrown as std::runtime_error prefixed with the file's path, so the message names the
 * source to edit.
 */
#include "content_model.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

json readJson(const std::filesystem::path& path)
{
    std::ifstream in(path);
    // A file that cannot be opened and one that does not parse both produce an error naming the
    // path.
    if (!in)
        throw std::runtime_error(path.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

// get<std::string> throws a json type_error on a non-string value; the callers' handlers add the
// file name.
QString text(const json& value) { return QString::fromStdString(value.get<std::string>()); }

QColor colour(const json& value) { return QColor(text(value)); }

QRect rect(const json& value)
{
    // x and y are required, while width and height default to 0, so a point-only entry gives an
    // empty rectangle.
    return QRect(value.at("x").get<int>(), value.at("y").get<int>(), value.value("width", 0), value.value("height", 0));
}

std::vector<QString> texts(const json& value)
{
    std::vector<QString> out;
    for (const auto& item : value)
        out.push_back(text(item));
    return out;
}

Language readLanguage(const std::filesystem::path& file, const QString& code)
{
    const json j = readJson(file);
    Language language;
    language.code = code;
    try {
        // Every top-level section read with at() is required, even if empty; within a page only
        // the title is required.
        for (const auto& [key, value] : j.at("strings").items())
            language.strings[QString::fromStdString(key)] = text(value);
        for (const auto& [key, value] : j.at("buttons").items())
            language.buttons[QString::fromStdString(key)] = text(value);
        for (const auto& [key, value] : j.at("pages").items()) {
            PageText page;
            page.title = text(value.at("title"));
            page.text = QString::fromStdString(value.value("text", std::string()));
            page.items = texts(value.value("items", json::array()));
            page.illustration = QString::fromStdString(value.value("illustration", std::string()));
            page.captions = texts(value.value("captions", json::array()));
            language.pages[QString::fromStdString(key)] = page;
        }
        for (const auto& [key, value] : j.at("labels").items())
            language.labels[QString::fromStdString(key)] = texts(value);
        for (const auto& [key, value] : j.at("hints").items())
            language.hints[QString::fromStdString(key)] = text(value);
        language.connectionTypes = texts(j.at("connectionTypes"));
        for (const auto& [key, value] : j.at("links").items())
            language.links[QString::fromStdString(key)] = text(value);
        for (const auto& [id, controls] : j.at("templates").items())
            for (const auto& [name, value] : controls.items())
                language.templates[QString::fromStdString(id)][QString::fromStdString(name)] = text(value);
        for (const auto& d : j.at("documents")) {
            Document document;
            document.file = text(d.at("file"));
            document.title = text(d.at("title"));
            document.subtitle = QString::fromStdString(d.value("subtitle", std::string()));
            for (const auto& s : d.at("sections"))
                document.sections.push_back({text(s.at("heading")), texts(s.at("paragraphs"))});
            language.documents.push_back(document);
        }
    } catch (const json::exception& e) {
        // Errors raised inside the pages or documents loops carry only the json message, so the
        // file path is added here.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    return language;
}

}  // namespace

ContentSources loadContentSources(const std::filesystem::path& directory)
{
    ContentSources sources;
    const auto stylePath = directory / "style.json";
    const json style = readJson(stylePath);
    const auto layoutPath = directory / "layout.json";
    const json layout = readJson(layoutPath);
    try {
        Style& s = sources.style;
        s.brand = colour(style.at("brand"));
        s.brandDark = colour(style.at("brandDark"));
        s.accent = colour(style.at("accent"));
        s.text = colour(style.at("text"));
        s.muted = colour(style.at("muted"));
        s.band = colour(style.at("band"));
        s.bar = colour(style.at("bar"));
        s.white = colour(style.at("white"));
        s.font = text(style.at("font"));
        // languageFonts is optional; when absent an empty object leaves every language on the main
        // font alone.
        const json languageFonts = style.value("languageFonts", json::object());
        for (const auto& [code, families] : languageFonts.items())
            for (const auto& family : families)
                s.languageFonts[QString::fromStdString(code)].append(text(family));
    } catch (const json::exception& e) {
        throw std::runtime_error(stylePath.string() + ": " + e.what());
    }
    try {
        Layout& l = sources.layout;
        l.frame = QSize(layout.at("frame").at("width").get<int>(), layout.at("frame").at("height").get<int>());
        const json& bands = layout.at("bands");
        // Bands span the full frame width, so the frame must be read before any band; each band
        // takes only y and height from the file.
        auto band = [&](const char* name) {
            return QRect(0, bands.at(name).at("y").get<int>(), l.frame.width(), bands.at(name).at("height").get<int>());
        };
        l.header = band("header");
        l.instructions = band("instructions");
        l.content = band("content");
        l.buttonBar = band("buttonBar");
        for (const auto& [key, value] : layout.at("frameButtons").items())
            l.frameButtons[QString::fromStdString(key)] = rect(value);
        for (const auto& [key, value] : layout.at("startPageButtons").items())
            l.startPageButtons[QString::fromStdString(key)] = rect(value);
        l.labelWidth = layout.at("labelPictures").at("width").get<int>();
        l.labelRowHeight = layout.at("labelPictures").at("rowHeight").get<int>();
        l.connectionRadios = rect(layout.at("connectionTypeRadios"));
        // captions is optional, so a layout without it still loads and no page gets field
        // captions.
        if (layout.contains("captions"))
            for (const auto& [key, value] : layout.at("captions").items())
                l.captions[QString::fromStdString(key)] = rect(value);
    } catch (const json::exception& e) {
        throw std::runtime_error(layoutPath.string() + ": " + e.what());
    }
    std::vector<std::string> codes;
    // Only subfolders that contain a texts.json count as languages; other folders are ignored.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "texts.json"))
            codes.push_back(entry.path().filename().string());
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        // US sorts before everything else and the rest follow alphabetically: {"FR", "DE", "US"}
        // becomes US, DE, FR.
        return (a == "US") != (b == "US") ? a == "US" : a < b;
    });
    if (codes.empty() || codes.front() != "US")
        throw std::runtime_error((directory / "US" / "texts.json").string() + ": missing; English is every other language's reference");
    for (const std::string& code : codes) {
        // Names are checked only after the US check, so a folder such as "de" or "ENG" with a
        // texts.json fails the whole load.
        if (code.size() != 2 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            throw std::runtime_error((directory / code).string() + ": a language folder is named by two capital letters");
        sources.languages.push_back(readLanguage(directory / code / "texts.json", QString::fromStdString(code)));
    }
    return sources;
}

QStringList Style::families(const QString& languageCode) const
{
    // Returns the language's own families in order, then the main font: fonts {"A", "B"} for a
    // code give A, B and the main font, and an unknown code gives only the main font.
    QStringList out = languageFonts.count(languageCode) != 0 ? languageFonts.at(languageCode) : QStringList();
    out.append(font);
    return out;
}
