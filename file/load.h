#pragma once
// Loading a document from a file or an address. A file is opened here and handed to the DOM as a
// stream (file/read_stream.h), so that another program's save, which renames a new file over it,
// neither fails this load nor is failed by it. What the DOM would never finish reading is answered
// as a failed load at once: a device or a pipe ("COM1", "AUX", a FIFO, /dev/zero), a file larger
// than a document the process can hold, a file that starts with four zero bytes (no encoding of
// XML does; a sparse file reads as zeros). An address (a URL) goes to the DOM as it is, which
// waits for the server as long as it takes.

#include "dom/dom.h"

namespace orvane::file {

bool load(const dom::Document& document, BSTR source);

}  // namespace orvane::file
