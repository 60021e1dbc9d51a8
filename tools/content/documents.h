#pragma once

#include <filesystem>

#include "content_model.h"

// Writes a document as a PDF file: title page block, then its sections.
void writePdf(const Document& document, const Style& style, const std::filesystem::path& path);
