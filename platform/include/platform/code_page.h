#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page numbers as the host names them.
inline constexpr unsigned kCodePageWindows1250 = 1250;  // Central European
inline constexpr unsigned kCodePageWindows1251 = 1251;  // Cyrillic
inline constexpr unsigned kCodePageWindows1252 = 1252;  // Western European
inline constexpr unsigned kCodePageLatin1 = 28591;
inline constexpr unsigned kCodePageUtf8 = 65001;

// The ANSI code page of programs that are not told otherwise.
inline constexpr unsigned kDefaultAnsiCodePage = kCodePageWindows1252;

// The ANSI code page of the machine this process runs on, as its backend reports it.
unsigned machineAnsiCodePage();

// True when the code page is converted as itself; any other number is treated as Windows-1252.
bool isSupportedCodePage(unsigned codePage);

// UTF-8 text as bytes in the code page. A character the code page cannot represent, and every
// byte of malformed UTF-8, becomes "?": there is no best-fit mapping to look-alike characters.
std::string toCodePage(std::string_view utf8, unsigned codePage);

// Bytes in the code page as UTF-8 text. Every byte of a single-byte code page decodes (a byte the
// code page leaves unassigned becomes the control character of the same number); in the UTF-8
// code page each byte of a malformed sequence becomes U+FFFD.
std::string fromCodePage(std::string_view bytes, unsigned codePage);

}  // namespace platform
