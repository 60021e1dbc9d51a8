#include "language_files.h"

#include <fstream>
#include <stdexcept>

void ProfileFile::set(const QString& section, const QString& key, const QString& value)
{
    for (auto& [name, entries] : sections_) {
        if (name == section) {
            entries.emplace_back(key, value);
            return;
        }
    }
    sections_.push_back({section, {{key, value}}});
}

void ProfileFile::write(const std::filesystem::path& path) const
{
    std::string text;
    for (const auto& [name, entries] : sections_) {
        text += "[" + name.toStdString() + "]\n";
        for (const auto& [key, value] : entries) {
            QString escaped = value;
            escaped.replace("\n", "\\n");
            text += key.toStdString() + "=" + escaped.toStdString() + "\n";
        }
        text += "\n";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error(path.string() + ": could not be written");
}

QString buttonFile(const QString& key) { return key.toLower() + ".png"; }

QString backgroundFile(const QString& key) { return key.toLower() + ".png"; }
