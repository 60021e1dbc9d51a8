#pragma once

#include <filesystem>

#include "content_model.h"

// Writes a document as a PDF file: title page block, then its sections, in the language's fonts.
void writePdf(const Document& document, const Style& style, const QString& languageCode, const std::filesystem::path& path);
