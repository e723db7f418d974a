#include "file/save.h"

#include "file/atomic_file.h"
#include "file/file_stream.h"
#include "file/save_output.h"

#include <string>

namespace orvane::file {

void save(const dom::Document& document, BSTR destination) {
    // The DOM writes into a stream rather than to the path itself: given a path, it empties the
    // old file before it writes and reports a failed write as success.
    AtomicFile file(Bstr::view_of(destination));
    SaveOutput output(file);
    com_ptr<FileStream> stream = FileStream::onto(output);
    const HRESULT hr = dom::write_to(document, stream.get());
    stream->rethrow_failure();
    if (hr != S_OK) file.fail(FAILED(hr) ? hr : E_FAIL, L"the document could not be written");
    output.finish();
    file.finish();

    // The DOM writes documents that its parser does not read (too deep, an attribute twice, long
    // values far into a large file). What the check is sure of fails here; a file it is not sure
    // of is read back before it takes the target's place, which costs as much as a load, through
    // the new file's own handle (until the rename no one else may open it).
    const ReadBackCheck& check = output.check();
    const std::wstring not_loading = L"the document would not load back: ";
    if (check.verdict() == ReadBackCheck::Verdict::WillNotLoad) file.fail(E_FAIL, not_loading + check.reason());
    if (check.verdict() == ReadBackCheck::Verdict::MayNotLoad) {
        const dom::Document reader = dom::new_document();
        const com_ptr<FileStream> contents = FileStream::reading(file);
        bool loaded = false;
        suppress([&] { loaded = dom::read_from(reader, contents.get()); });
        contents->rethrow_failure();
        if (!loaded) file.fail(E_FAIL, not_loading + check.reason());
    }
    file.commit();
}

}  // namespace orvane::file
