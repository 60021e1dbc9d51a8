#pragma once

#include <QString>

#include <filesystem>
#include <map>

// The words of the wizard's dialog templates (Designer forms): each control's "text" or
// "caption" property, by control name.
using TemplateWords = std::map<QString, QString>;

// The words of one template file. Throws std::runtime_error naming the file when it cannot be read.
TemplateWords readTemplateWords(const std::filesystem::path& file);

// Every template of the folder by its number ("102"), only those that carry words.
std::map<QString, TemplateWords> readTemplateFolder(const std::filesystem::path& folder);

// Writes the template with the given words in place of its own and, when family is not empty,
// that font family for every font it names. A word for a control the template lacks is an error.
void writeTranslatedTemplate(const std::filesystem::path& source, const TemplateWords& words, const QString& family,
                             const std::filesystem::path& target);
