#pragma once
// CPropertyGroup: the view onto one element of a registry document. The element's attributes
// are the group's properties, its child elements its sub-groups, and the text of its last
// child (the value text node) its value.

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CProperty;
class CProperties;
class CPropertyGroups;

class CPropertyGroup final : public implements<CPropertyGroup, _CPropertyGroup> {
public:
    // Lets AddPropertyGroupObj find the group behind a client's interface pointer.
    static constexpr GUID identity = {0xd4fa1e6c, 0xa3ce, 0x4c07, {0xa3, 0xd4, 0x71, 0x5e, 0x80, 0x2a, 0x2b, 0x1f}};

    // A new view bound to `node`, which must be an element.
    static com_ptr<CPropertyGroup> bound_to(const dom::Node& node);

    // A view bound to `element`, which gets a value text node if it ends with none.
    explicit CPropertyGroup(dom::Element element);
    // A view bound to `element`, whose value text node `value_text` is known to be.
    CPropertyGroup(dom::Element element, dom::Node value_text);
    ~CPropertyGroup() override;

    Bstr Name() const;
    Bstr Value() const;
    void Value(BSTR strNew);

    // Library-internal: the bound element.
    dom::Node node() const { return m_oElement; }

    // Editing.
    com_ptr<CProperty> AddProperty(BSTR strName, BSTR strValue);
    void RemoveProperty(const VARIANT& index);
    com_ptr<CPropertyGroup> AddPropertyGroup(BSTR strName, BSTR strValue);
    void RemovePropertyGroup(const VARIANT& index);
    void AddPropertyGroupObj(_CPropertyGroup* oPropGrp);
    Bstr getNamedProp(BSTR Name, BSTR Default);

    // Collections.
    com_ptr<CProperties> Properties() const;
    com_ptr<CPropertyGroups> PropertyGroups() const;

    // Path lookup, creating the missing groups of a path on request.
    com_ptr<CPropertyGroup> SubPropGroup(BSTR strSub, bool bCreate);

private:
    com_ptr<CPropertyGroup> create_sub_prop_group(BSTR strPath);
    void join_texts(const dom::Node& before, const dom::Node& after);
    // A new sub-group inserted before the value text node, without the existence test.
    com_ptr<CPropertyGroup> insert_new_group(BSTR strName, BSTR strValue);

    dom::Element m_oElement;
    dom::Node m_oValueText;
};

}  // namespace orvane
