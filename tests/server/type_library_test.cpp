// The type libraries carried by the built modules, OrvaneLib.dll and VariantEnum.dll, read back
// and compared with what each publishes, as one table: library attributes, order of the types,
// interfaces with their members in slot order, the classes, and what they import; and the help
// strings, which say what the reference says first.
#include "built_module.h"

#include "OrvaneLib.h"
#include "VariantEnum.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using testing::narrow;
using testing_support::built_module;

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kByRef = PARAMFLAG_FIN | PARAMFLAG_FOUT;
constexpr USHORT kOptional = PARAMFLAG_FIN | PARAMFLAG_FOPT;
constexpr USHORT kOptionalTrue = PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT;  // default -1
constexpr USHORT kResult = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

struct Param {
    const wchar_t* name;  // null: no name is published (a result, a property's new value)
    std::string type;
    USHORT flags;
};

struct Member {
    const wchar_t* name;
    INVOKEKIND kind;
    DISPID id;
    std::vector<Param> params;
};

struct Interface {
    const wchar_t* name;
    GUID iid;
    std::vector<Member> members;  // in slot order, after IDispatch's seven
};

// An interface that a class implements, with its flags there.
struct Implemented {
    const wchar_t* name;
    INT flags;
};

const auto kGet = INVOKE_PROPERTYGET;
const auto kPut = INVOKE_PROPERTYPUT;
const auto kFunc = INVOKE_FUNC;

const std::vector<Interface> kOrvaneInterfaces = {
    {L"_COrvane",
     IID__COrvane,
     {
         {L"Root", kGet, 0, {{nullptr, "_CPropertyGroup**", kResult}}},
         {L"Load", kFunc, 0x60030002, {{L"xmlSource", "BSTR*", kByRef}, {nullptr, "VARIANT_BOOL*", kResult}}},
         {L"LoadXML", kFunc, 0x60030003, {{L"bstrXML", "BSTR*", kByRef}, {nullptr, "VARIANT_BOOL*", kResult}}},
         {L"Save", kFunc, 0x60030004, {{L"strDec", "BSTR*", kByRef}}},
     }},
    {L"_CProperty",
     IID__CProperty,
     {
         {L"Name", kGet, 0x68030001, {{nullptr, "BSTR*", kResult}}},
         {L"Value", kGet, 0, {{nullptr, "BSTR*", kResult}}},
         {L"Value", kPut, 0, {{nullptr, "BSTR", kIn}}},
     }},
    {L"_CProperties",
     IID__CProperties,
     {
         {L"Count", kGet, 0x68030001, {{nullptr, "long*", kResult}}},
         {L"Item", kGet, 0, {{L"index", "VARIANT", kIn}, {nullptr, "_CProperty**", kResult}}},
         {L"NewEnum", kGet, DISPID_NEWENUM, {{nullptr, "IEnumVARIANT**", kResult}}},
     }},
    {L"_CPropertyGroup",
     IID__CPropertyGroup,
     {
         {L"Name", kGet, 0x6803000E, {{nullptr, "BSTR*", kResult}}},
         {L"Value", kGet, 0x6803000D, {{nullptr, "BSTR*", kResult}}},
         {L"Value", kPut, 0x6803000D, {{nullptr, "BSTR", kIn}}},
         {L"AddProperty", kFunc, 0x6003000F,
          {{L"strName", "BSTR", kIn}, {L"strValue", "BSTR", kOptional}, {nullptr, "_CProperty**", kResult}}},
         {L"RemoveProperty", kFunc, 0x60030010, {{L"index", "VARIANT", kIn}}},
         {L"AddPropertyGroup", kFunc, 0x60030011,
          {{L"strName", "BSTR", kIn}, {L"strValue", "BSTR", kOptional}, {nullptr, "_CPropertyGroup**", kResult}}},
         {L"RemovePropertyGroup", kFunc, 0x60030012, {{L"index", "VARIANT", kIn}}},
         {L"Properties", kGet, 0, {{nullptr, "_CProperties**", kResult}}},
         {L"PropertyGroups", kGet, 0x6803000B, {{nullptr, "_CPropertyGroups**", kResult}}},
         {L"SubPropGroup", kGet, 0x6803000A,
          {{L"strSub", "BSTR", kIn}, {L"bCreate", "VARIANT_BOOL", kOptionalTrue},
           {nullptr, "_CPropertyGroup**", kResult}}},
         {L"AddPropertyGroupObj", kFunc, 0x60030014, {{L"oPropGrp", "_CPropertyGroup**", kByRef}}},
         {L"getNamedProp", kFunc, 0x60030015,
          {{L"Name", "BSTR", kIn}, {L"Default", "BSTR", kOptional}, {nullptr, "BSTR*", kResult}}},
     }},
    {L"_CPropertyGroups",
     IID__CPropertyGroups,
     {
         {L"Count", kGet, 0x68030001, {{nullptr, "long*", kResult}}},
         {L"Item", kGet, 0, {{L"index", "VARIANT", kIn}, {nullptr, "_CPropertyGroup**", kResult}}},
         {L"NewEnum", kGet, DISPID_NEWENUM, {{nullptr, "IEnumVARIANT**", kResult}}},
     }},
};

struct Class {
    const wchar_t* name;
    CLSID clsid;
    std::vector<Implemented> implemented;  // the default interface first
    bool creatable;
};

const std::vector<Class> kOrvaneClasses = {
    {L"COrvane", CLSID_COrvane, {{L"_COrvane", IMPLTYPEFLAG_FDEFAULT}}, true},
    {L"CProperty", CLSID_CProperty, {{L"_CProperty", IMPLTYPEFLAG_FDEFAULT}}, false},
    {L"CProperties", CLSID_CProperties, {{L"_CProperties", IMPLTYPEFLAG_FDEFAULT}}, false},
    {L"CPropertyGroup", CLSID_CPropertyGroup, {{L"_CPropertyGroup", IMPLTYPEFLAG_FDEFAULT}}, false},
    {L"CPropertyGroups", CLSID_CPropertyGroups, {{L"_CPropertyGroups", IMPLTYPEFLAG_FDEFAULT}}, false},
};

const std::vector<Interface> kVariantEnumInterfaces = {
    {L"IVariantWalker",
     IID_IVariantWalker,
     {
         {L"More", kFunc, 1, {{L"v", "VARIANT*", kByRef}, {nullptr, "VARIANT_BOOL*", kResult}}},
         {L"Reset", kFunc, 2, {}},
         {L"Skip", kFunc, 3, {{L"c", "long*", kByRef}}},
     }},
    {L"IVariantEnumerator",
     IID_IVariantEnumerator,
     {
         {L"Connect", kFunc, 1, {{L"walker", "IVariantWalker**", kByRef}}},
     }},
};

const std::vector<Class> kVariantEnumClasses = {
    {L"VariantEnumerator",
     CLSID_VariantEnumerator,
     {{L"IVariantEnumerator", IMPLTYPEFLAG_FDEFAULT}, {L"IEnumVARIANT", 0}},
     true},
};

constexpr WORD kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;

struct ListedType {
    const wchar_t* name;
    TYPEKIND kind;
    WORD major_version = 1;  // every type is version <major>.0
};

// What one module's type library holds.
struct Library {
    const char* test_name;
    const wchar_t* file;
    GUID libid;
    const wchar_t* name;
    const wchar_t* doc;
    // The order in which the library lists its types.
    std::vector<ListedType> type_order;
    WORD interface_flags;  // of every interface's vtable half
    std::vector<Interface> interfaces;
    std::vector<Class> classes;
    std::set<std::string> imported;  // "<library> <version> <type>" of every type from outside
};

const Library kLibraries[] = {
    {"OrvaneLib",
     L"OrvaneLib.dll",
     LIBID_OrvaneLib,
     L"OrvaneLib",
     L"Quenvale Orvane Library Version 1.0",
     // Each interface, then its class.
     {
         {L"_COrvane", TKIND_DISPATCH},          {L"COrvane", TKIND_COCLASS},
         {L"_CProperty", TKIND_DISPATCH},        {L"CProperty", TKIND_COCLASS},
         {L"_CProperties", TKIND_DISPATCH},      {L"CProperties", TKIND_COCLASS},
         {L"_CPropertyGroup", TKIND_DISPATCH},   {L"CPropertyGroup", TKIND_COCLASS},
         {L"_CPropertyGroups", TKIND_DISPATCH},  {L"CPropertyGroups", TKIND_COCLASS},
     },
     TYPEFLAG_FHIDDEN | kDualFlags,
     kOrvaneInterfaces,
     kOrvaneClasses,
     // IDispatch and IEnumVARIANT, from the standard OLE Automation library 2.0.
     {"stdole 2.0 IDispatch", "stdole 2.0 IEnumVARIANT"}},
    {"VariantEnum",
     L"VariantEnum.dll",
     LIBID_VariantEnum,
     L"VariantEnum",
     L"Variant Enumerator Adapter 1.0",
     {
         {L"IVariantWalker", TKIND_DISPATCH},
         {L"IVariantEnumerator", TKIND_DISPATCH},
         {L"VariantEnumerator", TKIND_COCLASS},
         // The class's IEnumVARIANT, as the IDL's import declares it: a copy inside this library.
         {L"IEnumVARIANT", TKIND_INTERFACE, 0},
     },
     kDualFlags,
     kVariantEnumInterfaces,
     kVariantEnumClasses,
     {"stdole 2.0 IDispatch"}},
};

constexpr GUID kStdOle = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Name and documentation of a type (index -1 of a library: the library itself).
struct Documentation {
    std::wstring name, doc, help_file;
    DWORD help_context = 0;
};

Documentation documentation_of(ITypeInfo* info, MEMBERID member = MEMBERID_NIL) {
    Bstr name, doc, help_file;
    Documentation d;
    EXPECT_EQ(info->GetDocumentation(member, name.put(), doc.put(), &d.help_context, help_file.put()), S_OK);
    d.name = name.view();
    d.doc = doc.view();
    d.help_file = help_file.view();
    return d;
}

struct TypeAttr {
    TypeAttr(ITypeInfo* info) : m_pInfo(info) { EXPECT_EQ(info->GetTypeAttr(&m_pAttr), S_OK); }
    ~TypeAttr() {
        if (m_pAttr) m_pInfo->ReleaseTypeAttr(m_pAttr);
    }
    const TYPEATTR* operator->() const { return m_pAttr; }

private:
    ITypeInfo* m_pInfo;
    TYPEATTR* m_pAttr = nullptr;
};

struct FuncDesc {
    FuncDesc(ITypeInfo* info, UINT index) : m_pInfo(info) { EXPECT_EQ(info->GetFuncDesc(index, &m_pDesc), S_OK); }
    ~FuncDesc() {
        if (m_pDesc) m_pInfo->ReleaseFuncDesc(m_pDesc);
    }
    const FUNCDESC* operator->() const { return m_pDesc; }

private:
    ITypeInfo* m_pInfo;
    FUNCDESC* m_pDesc = nullptr;
};

// Where a referenced type comes from: "<library name> <major>.<minor>" and the type's name, where
// the library is "stdole", "own" (the one under test, `own`) or "other".
std::string origin_of(ITypeInfo* info, const GUID& own) {
    com_ptr<ITypeLib> library;
    UINT index = 0;
    if (FAILED(info->GetContainingTypeLib(library.put(), &index))) return "?";
    TLIBATTR* attr = nullptr;
    library->GetLibAttr(&attr);
    std::string origin = attr->guid == kStdOle ? "stdole" : attr->guid == own ? "own" : "other";
    origin += ' ';
    origin += std::to_string(attr->wMajorVerNum);
    origin += '.';
    origin += std::to_string(attr->wMinorVerNum);
    library->ReleaseTLibAttr(attr);
    return origin + " " + narrow(documentation_of(info).name);
}

class TypeLibrary : public ::testing::TestWithParam<Library> {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(built_module(expected_library.file).c_str(), REGKIND_NONE, library.put()), S_OK);
    }

    std::string OriginOf(ITypeInfo* info) { return origin_of(info, expected_library.libid); }

    com_ptr<ITypeInfo> Type(const wchar_t* name) {
        for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
            com_ptr<ITypeInfo> info;
            library->GetTypeInfo(i, info.put());
            if (documentation_of(info.get()).name == name) return info;
        }
        ADD_FAILURE() << "no type " << narrow(name);
        return nullptr;
    }

    // The text of a parameter's type, noting every type it refers to outside this library.
    std::string TypeText(ITypeInfo* info, const TYPEDESC& desc) {
        switch (desc.vt) {
            case VT_PTR: return TypeText(info, *desc.lptdesc) + "*";
            case VT_BSTR: return "BSTR";
            case VT_BOOL: return "VARIANT_BOOL";
            case VT_VARIANT: return "VARIANT";
            case VT_I4: return "long";
            case VT_HRESULT: return "HRESULT";
            case VT_USERDEFINED: {
                com_ptr<ITypeInfo> target;
                EXPECT_EQ(info->GetRefTypeInfo(desc.hreftype, target.put()), S_OK);
                Note(target.get());
                return narrow(documentation_of(target.get()).name);
            }
            default: return "vt " + std::to_string(desc.vt);
        }
    }

    void Note(ITypeInfo* referenced) {
        std::string origin = OriginOf(referenced);
        if (origin.rfind("own ", 0) != 0) imported.insert(origin);
    }

    const Library& expected_library = GetParam();
    com_ptr<ITypeLib> library;
    std::set<std::string> imported;
};

TEST_P(TypeLibrary, LibraryAttributes) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, expected_library.libid);
    EXPECT_EQ(attr->lcid, 0u);
    // The library describes the build it is part of: vtable offsets and sizes depend on it.
    EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // The reader adds LIBFLAG_FHASDISKIMAGE for a library read from a file; the library sets none.
    EXPECT_EQ(attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, 0);
    library->ReleaseTLibAttr(attr);

    Bstr name, doc, help_file;
    DWORD help_context = 1;
    ASSERT_EQ(library->GetDocumentation(-1, name.put(), doc.put(), &help_context, help_file.put()), S_OK);
    EXPECT_EQ(name.view(), expected_library.name);
    EXPECT_EQ(doc.view(), expected_library.doc);
    EXPECT_EQ(help_context, 0u);
    EXPECT_TRUE(help_file.empty());
}

// Help strings are checked against the reference below; no type has a help file or context.
TEST_P(TypeLibrary, TypesInOrderWithoutHelpFiles) {
    const auto& type_order = expected_library.type_order;
    ASSERT_EQ(library->GetTypeInfoCount(), type_order.size());
    for (UINT i = 0; i < type_order.size(); ++i) {
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfo(i, info.put()), S_OK);
        Documentation d = documentation_of(info.get());
        EXPECT_EQ(d.name, type_order[i].name) << "type " << i << " is " << narrow(d.name);
        EXPECT_TRUE(d.help_file.empty()) << narrow(d.name);
        EXPECT_EQ(d.help_context, 0u) << narrow(d.name);
        TypeAttr attr(info.get());
        EXPECT_EQ(attr->typekind, type_order[i].kind) << narrow(d.name);
        EXPECT_EQ(attr->wMajorVerNum, type_order[i].major_version) << narrow(d.name);
        EXPECT_EQ(attr->wMinorVerNum, 0) << narrow(d.name);
    }
}

// OrvaneLib's interfaces are hidden as well.
TEST_P(TypeLibrary, InterfacesAreDualNonextensibleWithTheirMembersInSlotOrder) {
    const WORD interface_flags = expected_library.interface_flags;
    for (const Interface& expected : expected_library.interfaces) {
        SCOPED_TRACE(narrow(expected.name));
        com_ptr<ITypeInfo> dispatch = Type(expected.name);
        ASSERT_TRUE(dispatch);
        {
            // The dispatch half of a dual interface, as the reader presents it, need not repeat
            // oleautomation; the vtable half below carries all four.
            TypeAttr attr(dispatch.get());
            EXPECT_EQ(attr->guid, expected.iid);
            EXPECT_EQ(attr->wTypeFlags & ~(TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION),
                      interface_flags & ~TYPEFLAG_FOLEAUTOMATION);
        }
        // The dual interface's vtable half, derived from IDispatch.
        HREFTYPE ref = 0;
        ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(dispatch->GetRefTypeInfo(ref, info.put()), S_OK);
        TypeAttr attr(info.get());
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        EXPECT_EQ(attr->guid, expected.iid);
        EXPECT_EQ(attr->wTypeFlags & ~TYPEFLAG_FDISPATCHABLE, interface_flags);
        ASSERT_EQ(attr->cImplTypes, 1);
        ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
        com_ptr<ITypeInfo> base;
        ASSERT_EQ(info->GetRefTypeInfo(ref, base.put()), S_OK);
        EXPECT_EQ(OriginOf(base.get()), "stdole 2.0 IDispatch");
        Note(base.get());

        ASSERT_EQ(attr->cFuncs, expected.members.size());
        EXPECT_EQ(attr->cVars, 0);
        EXPECT_EQ(attr->cbSizeVft, (7 + expected.members.size()) * sizeof(void*));
        for (UINT slot = 0; slot < expected.members.size(); ++slot) {
            const Member& m = expected.members[slot];
            SCOPED_TRACE("slot " + std::to_string(slot + 1) + " " + narrow(m.name));
            FuncDesc f(info.get(), slot);
            EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + slot) * sizeof(void*)));
            EXPECT_EQ(f->memid, m.id);
            EXPECT_EQ(f->invkind, m.kind);
            EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(f->callconv, CC_STDCALL);
            EXPECT_EQ(f->wFuncFlags, 0);
            EXPECT_EQ(TypeText(info.get(), f->elemdescFunc.tdesc), "HRESULT");

            // Names are looked up by dispatch identifier, which finds a property's read: the
            // names of a write are those of its read.
            BSTR names[8] = {};
            UINT count = 0;
            ASSERT_EQ(info->GetNames(f->memid, names, 8, &count), S_OK);
            std::vector<Bstr> owned;
            for (UINT i = 0; i < count; ++i) owned.push_back(Bstr::adopt(names[i]));
            ASSERT_GE(count, 1u);
            EXPECT_EQ(owned[0].view(), m.name);
            const bool own_names = m.kind != kPut;

            ASSERT_EQ(f->cParams, static_cast<SHORT>(m.params.size()));
            for (SHORT i = 0; i < f->cParams; ++i) {
                const Param& p = m.params[i];
                SCOPED_TRACE("parameter " + std::to_string(i + 1));
                const ELEMDESC& e = f->lprgelemdescParam[i];
                EXPECT_EQ(TypeText(info.get(), e.tdesc), p.type);
                EXPECT_EQ(e.paramdesc.wParamFlags, p.flags);
                if (p.flags & PARAMFLAG_FHASDEFAULT) {
                    ASSERT_NE(e.paramdesc.pparamdescex, nullptr);
                    const VARIANT& value = e.paramdesc.pparamdescex->varDefaultValue;
                    VARIANT as_long;
                    VariantInit(&as_long);
                    ASSERT_EQ(VariantChangeType(&as_long, const_cast<VARIANT*>(&value), 0, VT_I4), S_OK);
                    EXPECT_EQ(V_I4(&as_long), -1);
                }
                if (p.name && own_names) {
                    ASSERT_GT(count, static_cast<UINT>(i + 1));
                    EXPECT_EQ(owned[i + 1].view(), p.name);
                }
            }
        }
    }
}

TEST_P(TypeLibrary, ClassesWithTheirDefaultInterfaceAndOnlyOneCreatable) {
    for (const Class& expected : expected_library.classes) {
        SCOPED_TRACE(narrow(expected.name));
        com_ptr<ITypeInfo> info = Type(expected.name);
        ASSERT_TRUE(info);
        TypeAttr attr(info.get());
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        EXPECT_EQ(attr->guid, expected.clsid);
        EXPECT_EQ(attr->wTypeFlags, expected.creatable ? TYPEFLAG_FCANCREATE : 0);
        ASSERT_EQ(attr->cImplTypes, expected.implemented.size());
        for (UINT i = 0; i < expected.implemented.size(); ++i) {
            SCOPED_TRACE(narrow(expected.implemented[i].name));
            INT flags = 0;
            ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
            EXPECT_EQ(flags, expected.implemented[i].flags);
            HREFTYPE ref = 0;
            ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
            com_ptr<ITypeInfo> implemented;
            ASSERT_EQ(info->GetRefTypeInfo(ref, implemented.put()), S_OK);
            EXPECT_EQ(documentation_of(implemented.get()).name, expected.implemented[i].name);
        }
    }
}

// The only types from outside, reached from the interfaces' bases and parameters and from what
// the classes implement, are the table's.
TEST_P(TypeLibrary, ImportsOnlyTheTypesItNames) {
    for (const Interface& expected : expected_library.interfaces) {
        com_ptr<ITypeInfo> dispatch = Type(expected.name);
        ASSERT_TRUE(dispatch);
        HREFTYPE ref = 0;
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
        ASSERT_EQ(dispatch->GetRefTypeInfo(ref, info.put()), S_OK);
        ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
        com_ptr<ITypeInfo> base;
        ASSERT_EQ(info->GetRefTypeInfo(ref, base.put()), S_OK);
        Note(base.get());
        TypeAttr attr(info.get());
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            FuncDesc f(info.get(), i);
            for (SHORT p = 0; p < f->cParams; ++p) TypeText(info.get(), f->lprgelemdescParam[p].tdesc);
        }
    }
    for (const Class& expected : expected_library.classes) {
        com_ptr<ITypeInfo> info = Type(expected.name);
        ASSERT_TRUE(info);
        for (UINT i = 0; i < expected.implemented.size(); ++i) {
            HREFTYPE ref = 0;
            com_ptr<ITypeInfo> implemented;
            ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
            ASSERT_EQ(info->GetRefTypeInfo(ref, implemented.put()), S_OK);
            Note(implemented.get());
        }
    }
    EXPECT_EQ(imported, expected_library.imported);
}

// The first sentence of each entry of the reference, by its section ("## COrvane") and, for a
// member, its subsection ("### Root"; "" for the section's own): the sentence that opens the
// paragraph after the heading.
using Entry = std::pair<std::string, std::string>;

std::map<Entry, std::string> reference_sentences() {
    std::ifstream page(ORVANE_REFERENCE_PAGE);
    EXPECT_TRUE(page) << "cannot read " << ORVANE_REFERENCE_PAGE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(page, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::map<Entry, std::string> sentences;
    std::string section;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string member;
        if (lines[i].rfind("## ", 0) == 0) {
            section = lines[i].substr(3);
        } else if (lines[i].rfind("### ", 0) == 0) {
            member = lines[i].substr(4);
        } else {
            continue;
        }
        size_t j = i + 1;
        while (j < lines.size() && lines[j].empty()) ++j;
        std::string paragraph;
        for (; j < lines.size() && !lines[j].empty(); ++j) paragraph += (paragraph.empty() ? "" : " ") + lines[j];
        const size_t end = paragraph.find(". ");
        sentences[{section, member}] = end == std::string::npos ? paragraph : paragraph.substr(0, end + 1);
    }
    return sentences;
}

// What VBA's Object Browser and IntelliSense show of the library: every class and interface has
// the help string that opens its class's entry in the reference (an interface `_X` that of X),
// and every member the one that opens the member's entry.
TEST(TypeLibraryHelp, EveryTypeAndMemberSaysWhatTheReferenceSaysFirst) {
    const std::map<Entry, std::string> reference = reference_sentences();
    com_ptr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(built_module(L"OrvaneLib.dll").c_str(), REGKIND_NONE, library.put()), S_OK);
    for (UINT t = 0; t < library->GetTypeInfoCount(); ++t) {
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfo(t, info.put()), S_OK);
        std::string type = narrow(documentation_of(info.get()).name);
        const std::string section = type.rfind('_', 0) == 0 ? type.substr(1) : type;
        SCOPED_TRACE(type);
        const auto entry = reference.find({section, ""});
        ASSERT_NE(entry, reference.end()) << "the reference has no section " << section;
        EXPECT_EQ(narrow(documentation_of(info.get()).doc), entry->second);

        TypeAttr attr(info.get());
        if (attr->typekind != TKIND_DISPATCH) continue;
        // The members in the vtable half's slots; the dispatch half, which late binding and VBA
        // read, describes them alike.
        HREFTYPE ref = 0;
        ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
        com_ptr<ITypeInfo> vtable;
        ASSERT_EQ(info->GetRefTypeInfo(ref, vtable.put()), S_OK);
        TypeAttr vtable_attr(vtable.get());
        for (UINT slot = 0; slot < vtable_attr->cFuncs; ++slot) {
            // A property's accessors share its identifier, through which its help string is found.
            FuncDesc f(vtable.get(), slot);
            const Documentation d = documentation_of(vtable.get(), f->memid);
            const std::string member = narrow(d.name);
            SCOPED_TRACE(member + " (slot " + std::to_string(slot + 1) + ")");
            const auto sentence = reference.find({section, member});
            ASSERT_NE(sentence, reference.end()) << "the reference has no entry " << section << "." << member;
            EXPECT_EQ(narrow(d.doc), sentence->second);
            EXPECT_EQ(narrow(documentation_of(info.get(), f->memid).doc), sentence->second);
        }
    }
}

// The enumerator adapter's library is registered where VBA users see it: its types say what it
// is and that it is not for direct use, as the reference does.
TEST(TypeLibraryHelp, TheEnumeratorAdaptersTypesSayTheyAreNotForDirectUse) {
    const std::map<Entry, std::string> reference = reference_sentences();
    const auto entry = reference.find({"The enumerator", "VariantEnum.dll"});
    ASSERT_NE(entry, reference.end()) << "the reference has no entry for VariantEnum.dll";
    com_ptr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(built_module(L"VariantEnum.dll").c_str(), REGKIND_NONE, library.put()), S_OK);
    for (const wchar_t* name : {L"IVariantWalker", L"IVariantEnumerator", L"VariantEnumerator"}) {
        SCOPED_TRACE(narrow(name));
        com_ptr<ITypeInfo> info;
        MEMBERID id = 0;
        USHORT found = 1;
        std::wstring wanted = name;
        ASSERT_EQ(library->FindName(wanted.data(), 0, info.put(), &id, &found), S_OK);
        ASSERT_EQ(found, 1);
        EXPECT_EQ(narrow(documentation_of(info.get()).doc), entry->second);
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltModules, TypeLibrary, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<Library>& info) { return info.param.test_name; });

}  // namespace
}  // namespace orvane
