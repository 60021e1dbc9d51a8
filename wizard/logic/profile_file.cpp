/*
 * Parses INI-style text into sections of key/value entries, in file order, and serves
 * CProfileFile's reads from them. Every read goes through parse to one shared ParsedFiles, which
 * reads the file's bytes anew, decodes them, and reuses the last parse of that path while the
 * bytes and, for code-page text, the machine's code page are unchanged. Sections are handed out as
 * shared pointers to const data, so a caller's copy lives on after the cache drops it.
 * CProfileFile then cuts texts to its buffer size or turns them into numbers.
 */
#include "logic/profile_file.h"

#include <QFile>
#include <QStringDecoder>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/code_page.h"

namespace {

struct Entry {
    QString key;
    QString value;
};

struct Section {
    QString name;
    std::vector<Entry> entries;
};

// A surrogate without its partner is no character that any encoding can hold, or that the
// wizard could pass on; it reads as the replacement character.
QString withoutLoneSurrogates(QString text)
{
    const QString& read = text;
    for (qsizetype k = 0; k < read.size(); ++k) {
        // A valid pair is stepped over as a whole, and a lone half, high or low, is replaced, so
        // "A", 0xD800, "B" becomes "A", U+FFFD, "B".
        if (read[k].isHighSurrogate() && k + 1 < read.size() && read[k + 1].isLowSurrogate())
            ++k;
        else if (read[k].isSurrogate())
            text[k] = QChar::ReplacementCharacter;
    }
    return text;
}

// A file without a byte-order mark is UTF-8 when it decodes as such, else text in the
// machine's ANSI code page, as files written by the host's own editors are.
QString decode(const QByteArray& bytes, bool& inCodePage)
{
    inCodePage = false;
    // Either order of the UTF-16 byte-order mark selects the UTF-16 decoder, whose result is then
    // rid of lone surrogates.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return withoutLoneSurrogates(decoder.decode(bytes));
    }
    // After a UTF-8 mark the rest is taken as UTF-8 without an error check, so such a file never
    // falls back to the code page.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Only an error-free decode keeps the text; one bad byte sequence sends the whole file to the
    // code-page conversion.
    if (!utf8.hasError())
        return text;
    // Tells ParsedFiles to remember the code page, because this parse holds only while the
    // machine's ANSI code page stays the same.
    inCodePage = true;
    const std::string converted = platform::fromCodePage(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                                         platform::machineAnsiCodePage());
    return QString::fromStdString(converted);
}

using Sections = std::vector<Section>;

Sections parseText(const QByteArray& bytes, bool& inCodePage)
{
    const QString text = decode(bytes, inCodePage);
    Sections sections;
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A header opens a new section, named by the trimmed text between "[" and "]", or by the
        // rest of the line when "]" is missing. "[ Net ]" gives "Net", and text after "]" is
        // dropped.
        if (line.startsWith(QLatin1Char('['))) {
            const auto close = line.indexOf(QLatin1Char(']'));
            sections.push_back({(close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed(), {}});
            // Re-pointed after every push, since adding a section may move the earlier ones in
            // memory.
            current = &sections.back();
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        if (current == nullptr || equals < 0)
            continue;
        // The key ends at the first "=", so the value may hold more: "a = b=c" gives key "a" and
        // value "b=c".
        current->entries.push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return sections;
}

// The wizard looks up hundreds of texts in a few files, each lookup reading its file anew. The
// reading stays; the parsing is kept for as long as the bytes read (and, for a file in the ANSI
// code page, that code page) are the same.
class ParsedFiles {
public:
    // The file is read before the lock is taken, so concurrent callers wait only for the search
    // and the parse. Returns null when the file cannot be opened, and any kept parse stays in
    // place.
    std::shared_ptr<const Sections> get(const std::filesystem::path& path)
    {
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        const std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->path != path || it->bytes != bytes)
                continue;
            // A match parsed from code-page text is reused only under the code page it was parsed
            // with; otherwise the file is parsed again.
            if (it->codePage && *it->codePage != platform::machineAnsiCodePage())
                break;
            return it->sections;
        }
        bool inCodePage = false;
        Kept entry{path, bytes, std::nullopt, std::make_shared<const Sections>(parseText(bytes, inCodePage))};
        if (inCodePage)
            entry.codePage = platform::machineAnsiCodePage();
        std::erase_if(kept_, [&](const Kept& each) { return each.path == path; });
        // With eight files kept, the one added earliest is dropped. A hit does not move its entry,
        // so this is not least-recently-used.
        if (kept_.size() >= kMaxFiles)
            kept_.erase(kept_.begin());
        kept_.push_back(std::move(entry));
        return kept_.back().sections;
    }

private:
    static constexpr std::size_t kMaxFiles = 8;

    struct Kept {
        std::filesystem::path path;
        QByteArray bytes;
        std::optional<unsigned> codePage;
        std::shared_ptr<const Sections> sections;
    };

    std::mutex mutex_;
    std::vector<Kept> kept_;
};

std::shared_ptr<const Sections> parse(const std::filesystem::path& path)
{
    static ParsedFiles files;
    return files.get(path);
}

const Section* findSection(const std::vector<Section>& sections, const QString& name)
{
    for (const auto& section : sections)
        if (section.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

std::optional<QString> findValue(const std::filesystem::path& path, const QString& section, const QString& key)
{
    const auto sections = parse(path);
    if (!sections)
        return std::nullopt;
    const Section* found = findSection(*sections, section);
    if (found == nullptr)
        return std::nullopt;
    for (const auto& entry : found->entries)
        if (entry.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            QString value = entry.value;
            // One pair of matching quotes around a value of at least two characters is removed:
            // "'abc'" gives "abc", and "\"abc'" stays as it is.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value;
        }
    return std::nullopt;
}

}  // namespace

CProfileFile::CProfileFile(std::filesystem::path path, int bufferSize) : path_(std::move(path)), bufferSize_(bufferSize) {}

bool CProfileFile::exists() const
{
    std::error_code ec;
    return !path_.empty() && std::filesystem::is_regular_file(path_, ec);
}

int CProfileFile::readText(const QString& section, const QString& key, const QString& defaultValue, QString& out) const
{
    return readText(section, key, defaultValue, out, bufferSize_);
}

int CProfileFile::readText(const QString& section, const QString& key, const QString& defaultValue, QString& out,
                           int bufferSize) const
{
    QString value;
    if (auto found = findValue(path_, section, key))
        value = *found;
    else {
        value = defaultValue;
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
    }
    if (bufferSize <= 0) {
        out.clear();
        return 0;
    }
    // One character is held back from the buffer size: with 5, "router" is stored as "rout" and 4
    // is returned.
    if (value.size() > bufferSize - 1)
        value.truncate(bufferSize - 1);
    out = value;
    return static_cast<int>(out.size());
}

int CProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const auto found = findValue(path_, section, key);
    if (!found)
        return defaultValue;
    const QString text = found->trimmed();
    qsizetype end = 0;
    // One leading sign is allowed, then digits up to the first other character. "12abc" gives 12,
    // "abc" or a lone "+" gives 0, and digits that overflow int make toInt fail, which also gives
    // 0.
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    const int value = text.left(end).toInt(&ok);
    return ok ? value : 0;
}

double CProfileFile::readFloat(const QString& section, const QString& key, double defaultValue) const
{
    QString text;
    // The default travels as text with six decimals (1.5 as "1.500000"), so a missing key goes
    // through the same parse as a found value, cut at 511 characters.
    readText(section, key, QString::number(defaultValue, 'f', 6), text, 512);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

QStringList CProfileFile::sectionNames() const
{
    QStringList names;
    if (const auto sections = parse(path_))
        for (const auto& section : *sections)
            names.append(section.name);
    return names;
}

QStringList CProfileFile::keys(const QString& section) const
{
    QStringList names;
    if (const auto sections = parse(path_))
        if (const Section* found = findSection(*sections, section))
            for (const auto& entry : found->entries)
                names.append(entry.key);
    return names;
}
