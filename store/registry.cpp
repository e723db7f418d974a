#include "store/registry.h"

#include "file/save.h"
#include "store/property_group.h"

namespace orvane {

dom::Document COrvane::fresh_document() {
    dom::Document document = dom::new_document();
    dom::append_child(document, dom::create_element(document, Bstr(L"Root").get()));
    return document;
}

COrvane::COrvane() : m_oDoc(fresh_document()) {}
COrvane::~COrvane() = default;

com_ptr<CPropertyGroup> COrvane::Root() const { return CPropertyGroup::bound_to(dom::first_child(m_oDoc)); }

bool COrvane::Load(BSTR xmlSource) { return replace_document_unless(dom::load(m_oDoc, xmlSource)); }

bool COrvane::LoadXML(BSTR bstrXML) { return replace_document_unless(dom::load_xml(m_oDoc, bstrXML)); }

bool COrvane::replace_document_unless(bool loaded) {
    if (!loaded) m_oDoc = fresh_document();
    return loaded;
}

void COrvane::Save(BSTR strDec) { file::save(m_oDoc, strDec); }

}  // namespace orvane
