#include "dom/save.h"

#include "dom/atomic_file.h"
#include "dom/file_stream.h"

namespace orvane::dom {

namespace {

// Files up to this size load whatever they hold.
constexpr size_t kLargestSurelyLoadableFile = 8000000;

}  // namespace

void save(const Document& document, BSTR destination) {
    // The DOM writes into a stream rather than to the path itself: given a path, it empties the
    // old file before it writes and reports a failed write as success.
    AtomicFile file(Bstr::view_of(destination));
    com_ptr<FileStream> stream = FileStream::onto(file);
    const HRESULT hr = write_to(document, stream.get());
    stream->rethrow_failure();
    if (hr != S_OK) file.fail(FAILED(hr) ? hr : E_FAIL, L"the document could not be written");
    file.finish();
    // The platform's parser reads at most about 10 MB ahead, and very long property values can
    // reach that: the DOM then writes a document that does not load. A file large enough for that
    // is read back before it takes the target's place, through the new file's own handle (until
    // the rename no one else may open it).
    if (file.size() > kLargestSurelyLoadableFile) {
        const Document reader = new_document();
        const com_ptr<FileStream> contents = FileStream::onto(file);
        bool loaded = false;
        suppress([&] { loaded = read_from(reader, contents.get()); });
        contents->rethrow_failure();
        if (!loaded) file.fail(E_FAIL, L"the document would not load back (property values of several megabytes)");
    }
    file.commit();
}

}  // namespace orvane::dom
