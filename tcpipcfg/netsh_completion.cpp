/*
 * Compares the script length with the output length to report whether netsh is still working,
 * done, or was denied access.
 */
#include "netsh_completion.h"

#include "netsh_script.h"

namespace tavcor {

NetshProgress NetshCompletion::look(std::optional<std::uintmax_t> scriptLength, const std::optional<std::string>& output)
{
    if (scriptLength)
        scriptLength_ = *scriptLength;
    if (output)
        outputLength_ = output->size();
    if (output && output->find(kAccessFailure) != std::string::npos)
        return NetshProgress::AccessDenied;
    const std::uintmax_t unechoed = std::char_traits<char>::length(kScriptOutputLine);
    // With the 27-character first line, a 100-byte script counts as done once the output reaches
    // 73 bytes.
    return scriptLength_ > outputLength_ + unechoed ? NetshProgress::Running : NetshProgress::Done;
}

}  // namespace tavcor
