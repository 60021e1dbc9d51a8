// The profile ("INI") file reader of the wizard, with the profile functions' rules: VIVEVI.DAT
// and ostsetup.MLS, in UTF-8 with or without a byte-order mark, UTF-16 of either byte order, or
// the machine's ANSI code page.
//
// Input: the bytes of the file.
//
// What must hold: every key that the section lists gives a value; a value read into a smaller
// buffer is its beginning, cut to the buffer less one character; and the sections, keys and
// values, written out as a profile file in each encoding the reader takes, read back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "fuzz_check.h"
#include "fuzz_temp_dir.h"
#include "logic/profile_file.h"

namespace {

struct Section {
    QString name;
    std::vector<std::pair<QString, QString>> entries;
    bool operator==(const Section&) const = default;
};

// More keys than this make every run slow (each read takes the whole file again).
constexpr int kMostKeys = 24;

// What the file says, as the wizard can see it; nothing when it holds too many keys.
std::optional<std::vector<Section>> contents(const CProfileFile& file)
{
    // No value can hold a line break, so this is never a value that was read.
    const QString missing = QStringLiteral("\n(missing)");
    std::vector<Section> sections;
    int keys = 0;
    for (const QString& name : file.sectionNames()) {
        Section& section = sections.emplace_back();
        section.name = name;
        for (const QString& key : file.keys(name)) {
            if (++keys > kMostKeys)
                return std::nullopt;
            QString value;
            const int length = file.readText(name, key, missing, value, 1 << 20);
            FUZZ_CHECK(value != missing && length == value.size());
            section.entries.emplace_back(key, value);
        }
    }
    return sections;
}

QString profileText(const std::vector<Section>& sections)
{
    QString text;
    for (const Section& section : sections) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const auto& [key, value] : section.entries)
            text += key + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
    }
    return text;
}

std::string utf16(const QString& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const QChar c : text) {
        const auto unit = c.unicode();
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempDir directory("profile");
    const auto path = directory.path() / "VIVEVI.DAT";
    writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
    const CProfileFile file(path);
    const auto sections = contents(file);
    if (!sections)
        return 0;

    for (const Section& section : *sections) {
        if (section.entries.empty())
            continue;
        const auto& [key, value] = section.entries.front();
        for (const int buffer : {0, 1, 2, 9}) {
            QString cut = QStringLiteral("old");
            const int length = file.readText(section.name, key, {}, cut, buffer);
            FUZZ_CHECK(cut == value.left(std::max(buffer - 1, 0)) && length == cut.size());
        }
    }

    const QString text = profileText(*sections);
    const std::string utf8 = text.toStdString();
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, utf16(text, true), utf16(text, false)}) {
        writeFile(path, bytes);
        const auto again = contents(file);
        FUZZ_CHECK(again && *again == *sections);
    }
    return 0;
}
