/*
 * Writes the wizard's INI-style files. ProfileFile gathers key=value lines by section, in the
 * order sections are first used, and writes them all at once. writeStringTable fills one from a
 * language's messages under numbered keys. The two name helpers map keys to the image file names
 * used both for saving pictures and for listing them in those files.
 */
#include "language_files.h"

#include <fstream>
#include <stdexcept>

void ProfileFile::set(const QString& section, const QString& key, const QString& value)
{
    // Setting a key again appends a second line rather than replacing the first. Sections keep the
    // order of their first use.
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
            // Only line feeds are escaped. Keys, section names and all other characters go out
            // unchanged, converted to UTF-8.
            escaped.replace("\n", "\\n");
            text += key.toStdString() + "=" + escaped.toStdString() + "\n";
        }
        text += "\n";
    }
    // Binary mode keeps each line ending a single \n on every platform. The stream state is
    // checked once, after all text is written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error(path.string() + ": could not be written");
}

QString buttonFile(const QString& key) { return key.toLower() + ".png"; }

QString backgroundFile(const QString& key) { return key.toLower() + ".png"; }

const std::vector<QString>& stringTableKeys()
{
    static const std::vector<QString> keys = {
        "IDS_STRING_NO_ADAPTER",         "IDS_STRING_CABLE_ERROR",      "IDS_STRING_NO_DEVICE",
        "IDS_STRING_WARNING_FACTORY_DEFAULT", "IDS_STRING_FIELD_EMPTY", "IDS_STRING_PW_DISMATCH",
        "IDS_STRING_WEP_10_HEX",         "IDS_STRING_GATEWAY_ERROR",    "IDS_STRING_CHANG_DHCP",
        "IDS_STRING_DNS_ERROR",          "IDS_STRING_PROXY_ERROR",      "IDS_STRING_WAN_DISCONNECTED",
        "IDS_STRING_WAN_IP_FAIL",        "IDS_STRING_PASSPHRASE_LENGTH", "IDS_IP_WARNING_MSG1",
        "IDS_IP_WARNING_MSG2",           "IDS_IP_WARNING_MSG3",         "IDS_IP_WARNING_MSG4",
        "IDS_MESSAGE_IP_ADDRESS_INVALID", "IDS_MESSAGE_SUBNET_INVALIID", "IDS_MESSAGE_GATEWAY",
        "IDS_MESSAGE_DNS1",              "IDS_MESSAGE_DNS2",            "IDS_MESSAGE_SERVER",
        "IDS_STRING_SUPPORT_HTTP",       "IDS_STRING_WAN_DISCONNECTED",
    };
    return keys;
}

void writeStringTable(const Language& language, const std::filesystem::path& path)
{
    ProfileFile table;
    int entry = 0;
    for (const QString& key : stringTableKeys()) {
        const auto found = language.strings.find(key);
        // A key the language lacks throws, naming the language folder and the key, before the
        // table is written.
        if (found == language.strings.end())
            throw std::runtime_error("Resource/" + language.code.toStdString() + ": no text for \"" + key.toStdString() + "\"");
        // Entries are numbered from 1 in the order of stringTableKeys, so the first key becomes
        // 1=..., the second 2=..., and so on.
        table.set("STRINGTABLE", QString::number(++entry), found->second);
    }
    std::filesystem::create_directories(path.parent_path());
    table.write(path);
}
