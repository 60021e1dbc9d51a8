#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

// Reads one private-profile ("INI") file the way the Windows profile functions do: sections and
// keys match without regard to case, values lose surrounding blanks and one pair of enclosing
// quotes, and a text read is cut to the buffer size minus one character. The file is read anew
// on every call and never written.
class CProfileFile {
public:
    explicit CProfileFile(std::filesystem::path path = {}, int bufferSize = 1024);

    void setPath(std::filesystem::path path) { path_ = std::move(path); }
    const std::filesystem::path& path() const { return path_; }
    int bufferSize() const { return bufferSize_; }

    bool exists() const;

    // The value, or the default (without trailing blanks) when the section or key is missing,
    // cut to bufferSize - 1 characters. Returns the number of characters stored in out.
    int readText(const QString& section, const QString& key, const QString& defaultValue, QString& out) const;
    int readText(const QString& section, const QString& key, const QString& defaultValue, QString& out,
                 int bufferSize) const;
    // The leading decimal digits of the value (with an optional sign), or the default when the key is missing.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    QStringList sectionNames() const;
    QStringList keys(const QString& section) const;

private:
    std::filesystem::path path_;
    int bufferSize_;
};
