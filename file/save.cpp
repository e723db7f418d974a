#include "file/save.h"

#include "file/atomic_file.h"
#include "file/file_stream.h"
#include "file/save_output.h"

#include <string>

namespace orvane::file {

namespace {

// The value of a declaration on the document's n-th element (in document order, from 1).
std::wstring declaration_on(const dom::Document& document, size_t element, const std::wstring& name) {
    const Bstr path(L"(//*)[" + std::to_wstring(element) + L"]");
    const dom::Node found = dom::evaluate_single_node(document, path.get());
    if (!found) return {};
    const Variant value = dom::get_attribute(dom::as_element(found), Bstr(name).get());
    return value.is_null() ? std::wstring() : std::wstring(to_bstr(value.get()).view());
}

// A declaration whose value holds "&" is written escaped when it was added by name and as it
// stands when it came with a loaded document (or with a prefixed group made below an added one):
// the file read back tells which, by the namespace it declares.
void require_same_declarations(const dom::Document& document, const dom::Document& reader,
                               const ReadBackCheck& check, const AtomicFile& file) {
    for (const ReadBackCheck::Declaration& declaration : check.declarations_with_references()) {
        const std::wstring held = declaration_on(document, declaration.element, declaration.name);
        if (held == declaration_on(reader, declaration.element, declaration.name)) continue;
        file.fail(E_FAIL, L"the document would not load back: the namespace declaration \"" +
                              declaration.name + L"\" (\"" + held +
                              L"\") holds \"&\", which the XML component writes unescaped, so it would read back "
                              L"as another namespace");
    }
}

}  // namespace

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
        require_same_declarations(document, reader, check, file);
    }
    file.commit();
}

}  // namespace orvane::file
