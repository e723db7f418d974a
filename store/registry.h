#pragma once
// COrvane: the registry object clients create. It owns one XML document; the document's top
// element is the root group.

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CPropertyGroup;

class COrvane final : public implements<COrvane, _COrvane> {
public:
    COrvane();
    ~COrvane() override;

    com_ptr<CPropertyGroup> Root() const;
    bool Load(BSTR xmlSource);
    bool LoadXML(BSTR bstrXML);
    void Save(BSTR strDec);

private:
    // After a failed load the registry is as if freshly created: a new document replaces the one
    // the load left behind. Answers whether the load succeeded.
    bool replace_document_unless(bool loaded);
    static dom::Document fresh_document();

    dom::Document m_oDoc;
};

}  // namespace orvane
