#pragma once
// Saving a document to a file: the file is replaced whole or not at all (file/atomic_file.h), a
// failed write fails the save, the text is written in the encoding its declaration names
// (file/declared_encoding.h), and a document that the parser would not read back is caught before
// it takes the file's place (file/read_back_check.h).

#include "dom/dom.h"

namespace orvane::file {

void save(const dom::Document& document, BSTR destination);

}  // namespace orvane::file
