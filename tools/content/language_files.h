#pragma once

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "content_model.h"

// A settings file of sections and keys as the wizard reads it ("key=value" lines, UTF-8, line
// breaks inside a value written as the two characters "\n").
class ProfileFile {
public:
    void set(const QString& section, const QString& key, const QString& value);
    void write(const std::filesystem::path& path) const;

private:
    std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> sections_;
};

// The image file names that VIVEVI.DAT gives the keys of its BUTTON and OSTBACKGROUND sections.
QString buttonFile(const QString& key);      // "BTN_NEXT_N" -> "btn_next_n.png"
QString backgroundFile(const QString& key);  // "PAGE01" -> "page01.png"

// The keys of the texts that entries 1 to 26 of a language module's string table carry: a
// language module mirrors its own messages there.
const std::vector<QString>& stringTableKeys();

// The string table of a language module ("[STRINGTABLE]", entries 1 to 26) from its messages.
void writeStringTable(const Language& language, const std::filesystem::path& path);
