/*
 * Turns the command-line words into a script for the interpreter: exec or -f reads a script file,
 * and any other words become one command line. The file path joins the remaining words with single
 * spaces and is tried as given, then with its backslashes turned into slashes. Inline words are
 * rejoined with spaces, and any word that itself contains a blank is quoted.
 */
#include "script_source.h"

#include <fstream>
#include <sstream>

namespace netsh {

namespace {

std::optional<std::string> readScript(const std::string& name)
{
    // A script named with the other platform's separators is found too.
    std::string slashed = name;
    for (auto& c : slashed)
        if (c == '\\')
            c = '/';
    for (const auto& candidate : {name, slashed}) {
        std::ifstream in(candidate, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScriptSource> scriptOf(const std::vector<std::string>& words, std::string& error)
{
    error.clear();
    if (words.empty())
        return std::nullopt;
    ScriptSource source;
    // exec and -f are matched only in exactly this case; EXEC is treated as an inline command.
    if (words[0] == "exec" || words[0] == "-f") {
        if (words.size() < 2)
            return std::nullopt;
        // An unquoted file name with blanks arrives in pieces.
        std::string file = words[1];
        for (std::size_t i = 2; i < words.size(); ++i)
            file += " " + words[i];
        const auto text = readScript(file);
        if (!text) {
            error = "The script file " + file + " cannot be opened.";
            return std::nullopt;
        }
        source.script = *text;
        source.fromFile = true;
        return source;
    }
    for (const auto& word : words)
        source.script += (source.script.empty() ? "" : " ") + (word.find(' ') != std::string::npos ? "\"" + word + "\"" : word);
    return source;
}

}  // namespace netsh
