#include "store/registry.h"

#include "dom/save.h"
#include "store/property_group.h"

namespace orvane {

dom::Document COrvane::FreshDocument() {
    dom::Document document = dom::new_document();
    dom::append_child(document, dom::create_element(document, Bstr(L"Root").get()));
    return document;
}

COrvane::COrvane() : m_oDoc(FreshDocument()) {}
COrvane::~COrvane() = default;

com_ptr<CPropertyGroup> COrvane::Root() const { return CPropertyGroup::bound_to(dom::first_child(m_oDoc)); }

bool COrvane::Load(BSTR xmlSource) { return ReplaceDocumentUnless(dom::load(m_oDoc, xmlSource)); }

bool COrvane::LoadXML(BSTR bstrXML) { return ReplaceDocumentUnless(dom::load_xml(m_oDoc, bstrXML)); }

bool COrvane::ReplaceDocumentUnless(bool loaded) {
    if (!loaded) m_oDoc = FreshDocument();
    return loaded;
}

void COrvane::Save(BSTR strDec) { dom::save(m_oDoc, strDec); }

}  // namespace orvane
