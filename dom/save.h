#pragma once
// Saving a document to a file: the file is replaced whole or not at all (dom/atomic_file.h), a
// failed write fails the save, and a document large enough not to load back is caught before it
// takes the file's place.

#include "dom/dom.h"

namespace orvane::dom {

void save(const Document& document, BSTR destination);

}  // namespace orvane::dom
