#include "store/registry.h"

#include "dom/name_index.h"
#include "file/load.h"
#include "file/save.h"
#include "store/property_group.h"

namespace orvane {

dom::Document COrvane::fresh_document() {
    dom::Document document = dom::new_document();
    dom::append_child(document, dom::create_element(document, Bstr(L"Root").get()));
    dom::name_index::index_document(document);
    return document;
}

COrvane::COrvane() : m_oDoc(fresh_document()) {}
COrvane::~COrvane() { dom::name_index::forget_document(m_oDoc); }

com_ptr<CPropertyGroup> COrvane::Root() const {
    // The top element, wherever it stands: an XML declaration, a comment, a processing instruction
    // or a document type declaration before it stays where it is and is saved as it was.
    const dom::Node top = dom::name_index::root_of(m_oDoc);
    if (!top) {
        throw Error::described(hresult_of(ErrorNumber::ObjectNotSet),
                               L"The document holds no element, so it has no root group");
    }
    return CPropertyGroup::bound_to(top);
}

bool COrvane::Load(BSTR xmlSource) { return replace_document_unless(file::load(m_oDoc, xmlSource)); }

bool COrvane::LoadXML(BSTR bstrXML) { return replace_document_unless(dom::load_xml(m_oDoc, bstrXML)); }

bool COrvane::replace_document_unless(bool loaded) {
    if (loaded) return true;
    dom::name_index::forget_document(m_oDoc);
    m_oDoc = fresh_document();
    return loaded;
}

void COrvane::Save(BSTR strDec) { file::save(m_oDoc, strDec); }

}  // namespace orvane
