// A registry created in one apartment and used from another: every call goes through the proxy
// that the platform builds from the registered type library, and runs in the owner's apartment.
#include "OrvaneLib.h"
#include "tests/support/late_binding.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/single_interface.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

using namespace orvane::testing;
namespace {

// The name of a group handed out as IDispatch.
std::wstring group_name(IDispatch* object) {
    com_ptr<_CPropertyGroup> group;
    Bstr text;
    if (object && SUCCEEDED(object->QueryInterface(IID__CPropertyGroup, group.put_void()))) {
        group->get_Name(text.put());
    }
    return std::wstring(text.view());
}

// Creates a registry in this (single-threaded) apartment, hands it to `body` on a thread of its
// own apartment, and serves the calls that arrive from there until `body` is done. `body` runs
// with the proxy and must not use gtest assertions (it records what it sees instead).
struct SecondApartment {
    com_ptr<_COrvane> registry;
    HRESULT unmarshal = E_FAIL;
    bool is_proxy = false;

    void Run(const std::function<void(_COrvane* proxy)>& body) {
        ASSERT_EQ(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, registry.put_void()),
                  S_OK);
        IStream* stream = nullptr;
        ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID__COrvane, registry.get(), &stream), S_OK);
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const DWORD owner = GetCurrentThreadId();
        std::thread second([&] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            {
                com_ptr<_COrvane> proxy;
                unmarshal = CoGetInterfaceAndReleaseStream(stream, IID__COrvane, proxy.put_void());
                if (SUCCEEDED(unmarshal)) {
                    // Only a proxy answers IClientSecurity.
                    is_proxy = proxy.try_as<IClientSecurity>() && GetCurrentThreadId() != owner;
                    body(proxy.get());
                }
            }
            CoUninitialize();
            SetEvent(done);
        });
        // The object lives in this apartment: its calls arrive as messages, served while waiting.
        bool finished = false;
        for (;;) {
            DWORD wait = MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_ALLINPUT);
            if (wait != WAIT_OBJECT_0 + 1) {
                finished = wait == WAIT_OBJECT_0;
                break;
            }
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        if (!finished) second.detach();  // it is stuck in a call; the test fails below
        else second.join();
        CloseHandle(done);
        ASSERT_TRUE(finished) << "the second apartment did not finish";
        ASSERT_EQ(unmarshal, S_OK);
        EXPECT_TRUE(is_proxy);
    }
};

// An [in, out] string: the marshaler may hand back a new string in place of the caller's.
struct InOutString {
    explicit InOutString(const wchar_t* text) : s(SysAllocString(text)) {}
    ~InOutString() { SysFreeString(s); }
    BSTR s;
};

TEST(Marshaling, MembersWorkThroughTheProxy) {
    struct {
        HRESULT load = E_FAIL;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        std::wstring xml_after_call, root_name, root_value, written_value, sub_name, sub_value, path_name;
        HRESULT late_bound = E_FAIL;
        std::wstring late_bound_name;
        VARIANT_BOOL failed_load = VARIANT_TRUE;
        std::wstring name_after_failed_load;
    } seen;

    SecondApartment apartment;
    apartment.Run([&](_COrvane* registry) {
        InOutString xml(L"<settings a='1'>top</settings>");
        seen.load = registry->LoadXML(&xml.s, &seen.loaded);
        seen.xml_after_call = Bstr::view_of(xml.s);

        Bstr text;
        com_ptr<_CPropertyGroup> root;
        if (FAILED(registry->get_Root(root.put()))) return;
        root->get_Name(text.put());
        seen.root_name = text.view();
        root->get_Value(text.put());
        seen.root_value = text.view();
        Bstr written(L"changed");
        root->put_Value(written.get());
        com_ptr<_CPropertyGroup> again;
        registry->get_Root(again.put());
        again->get_Value(text.put());
        seen.written_value = text.view();

        com_ptr<_CPropertyGroup> sub;
        Bstr name(L"sub"), value(L"v");
        if (SUCCEEDED(root->AddPropertyGroup(name.get(), value.get(), sub.put()))) {
            sub->get_Name(text.put());
            seen.sub_name = text.view();
            sub->get_Value(text.put());
            seen.sub_value = text.view();
        }
        com_ptr<_CPropertyGroup> by_path;
        Bstr path(L"sub/deeper");
        if (SUCCEEDED(root->get_SubPropGroup(path.get(), VARIANT_TRUE, by_path.put())) && by_path) {
            by_path->get_Name(text.put());
            seen.path_name = text.view();
        }

        // Late binding through the proxy: the default member of the registry is Root.
        Outcome late = client::invoke(registry, DISPID_VALUE, DISPATCH_PROPERTYGET);
        seen.late_bound = late.status;
        seen.late_bound_name = group_name(late.object());

        InOutString bad(L"<unclosed");
        registry->LoadXML(&bad.s, &seen.failed_load);
        com_ptr<_CPropertyGroup> fresh;
        if (SUCCEEDED(registry->get_Root(fresh.put())) && SUCCEEDED(fresh->get_Name(text.put()))) {
            seen.name_after_failed_load = text.view();
        }
    });

    EXPECT_EQ(seen.load, S_OK);
    EXPECT_EQ(seen.loaded, VARIANT_TRUE);
    EXPECT_EQ(seen.xml_after_call, L"<settings a='1'>top</settings>");
    EXPECT_EQ(seen.root_name, L"settings");
    EXPECT_EQ(seen.root_value, L"top");
    EXPECT_EQ(seen.written_value, L"changed");
    EXPECT_EQ(seen.sub_name, L"sub");
    EXPECT_EQ(seen.sub_value, L"v");
    EXPECT_EQ(seen.path_name, L"deeper");
    EXPECT_EQ(seen.late_bound, S_OK);
    EXPECT_EQ(seen.late_bound_name, L"settings");
    EXPECT_EQ(seen.failed_load, VARIANT_FALSE);
    EXPECT_EQ(seen.name_after_failed_load, L"Root");

    // The owner sees what the second apartment did: a fresh document after the failed load.
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(apartment.registry->get_Root(root.put()), S_OK);
    Bstr name;
    root->get_Name(name.put());
    EXPECT_EQ(name, L"Root");
}

// What calls through a proxy answered, set against what they should answer; gtest assertions
// cannot run in the second apartment, so the differences are kept and checked afterwards.
class Record {
public:
    void status(const std::string& what, HRESULT actual, HRESULT expected) {
        if (actual != expected) {
            char line[160];
            std::snprintf(line, sizeof line, "%s: 0x%08lX, expected 0x%08lX", what.c_str(),
                          static_cast<unsigned long>(actual), static_cast<unsigned long>(expected));
            m_aDifferences.push_back(line);
        }
    }
    void text(const std::string& what, std::wstring_view actual, std::wstring_view expected) {
        if (actual != expected) m_aDifferences.push_back(what + ": \"" + narrow(actual) + "\", expected \"" +
                                                         narrow(expected) + "\"");
    }
    void count(const std::string& what, long actual, long expected) {
        if (actual != expected) {
            m_aDifferences.push_back(what + ": " + std::to_string(actual) + ", expected " + std::to_string(expected));
        }
    }
    std::string differences() const {
        std::string all;
        for (const std::string& line : m_aDifferences) all += line + "\n";
        return all;
    }

private:
    std::vector<std::string> m_aDifferences;
};

// An automation object that is none of the library's: it answers IDispatch and nothing else.
class ForeignObject final : public single_interface<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// The name of the first element a fresh walk of a collection hands out.
std::wstring first_walked(IEnumVARIANT* walk) {
    Variant item;
    ULONG fetched = 0;
    if (!walk || walk->Next(1, item.put(), &fetched) != S_OK || item.type() != VT_DISPATCH) return L"";
    com_ptr<IDispatch> element(V_DISPATCH(&item.get()));
    return client::invoke(element.get(), L"Name", DISPATCH_PROPERTYGET).text();
}

// A registry created on a thread of the process-wide multithreaded apartment, which stays alive
// (and with it the apartment) until this ends; its root group is marshaled for use in the
// apartment that made this: a group from a third apartment.
class ThirdApartment {
public:
    ThirdApartment() {
        m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_oThread = std::thread([this, ready] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                com_ptr<_COrvane> registry;
                com_ptr<_CPropertyGroup> root;
                InOutString xml(L"<third t='3'/>");
                VARIANT_BOOL loaded;
                if (SUCCEEDED(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane,
                                               registry.put_void())) &&
                    SUCCEEDED(registry->LoadXML(&xml.s, &loaded)) && SUCCEEDED(registry->get_Root(root.put()))) {
                    CoMarshalInterThreadInterfaceInStream(IID__CPropertyGroup, root.get(), &m_pStream);
                }
                SetEvent(ready);
                WaitForSingleObject(m_hStop, 60000);
            }
            CoUninitialize();
        });
        WaitForSingleObject(ready, 60000);
        CloseHandle(ready);
        if (m_pStream) CoGetInterfaceAndReleaseStream(m_pStream, IID__CPropertyGroup, m_oRoot.put_void());
    }
    ~ThirdApartment() {
        m_oRoot = nullptr;
        SetEvent(m_hStop);
        m_oThread.join();
        CloseHandle(m_hStop);
    }
    ThirdApartment(const ThirdApartment&) = delete;
    ThirdApartment& operator=(const ThirdApartment&) = delete;

    _CPropertyGroup* root() const { return m_oRoot.get(); }

private:
    HANDLE m_hStop;
    IStream* m_pStream = nullptr;
    std::thread m_oThread;
    com_ptr<_CPropertyGroup> m_oRoot;
};

// Every member of every interface, called through the proxies of another apartment, early and
// late bound, with each kind of object AddPropertyGroupObj may be given; the proxies keep working
// after the calls that fail.
TEST(Marshaling, EveryMemberWorksThroughTheProxy) {
    constexpr HRESULT kObjectNotSet = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 91);
    constexpr HRESULT kTypeMismatch = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 13);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"orvane-marshaling.xml";
    Record seen;

    SecondApartment apartment;
    apartment.Run([&](_COrvane* registry) {
        VARIANT_BOOL answered = VARIANT_FALSE;
        InOutString xml(L"<r a='1'><g b='2'>gv</g>rv</r>");
        seen.status("LoadXML", registry->LoadXML(&xml.s, &answered), S_OK);
        InOutString path(file.c_str());
        seen.status("Save", registry->Save(&path.s), S_OK);
        answered = VARIANT_FALSE;
        seen.status("Load", registry->Load(&path.s, &answered), S_OK);
        seen.count("Load's answer", answered, VARIANT_TRUE);
        com_ptr<_CPropertyGroup> root;
        seen.status("Root", registry->get_Root(root.put()), S_OK);
        if (!root) return;

        Bstr text;
        seen.status("Name", root->get_Name(text.put()), S_OK);
        seen.text("Name", text.view(), L"r");
        seen.status("Value", root->get_Value(text.put()), S_OK);
        seen.text("Value", text.view(), L"rv");
        seen.status("Value put", root->put_Value(Bstr(L"new").get()), S_OK);

        com_ptr<_CProperty> property;
        seen.status("AddProperty", root->AddProperty(Bstr(L"n").get(), Bstr(L"nv").get(), property.put()), S_OK);
        if (!property) return;
        seen.status("CProperty.Name", property->get_Name(text.put()), S_OK);
        seen.text("CProperty.Name", text.view(), L"n");
        seen.status("CProperty.Value put", property->put_Value(Bstr(L"changed").get()), S_OK);
        seen.status("CProperty.Value", property->get_Value(text.put()), S_OK);
        seen.text("CProperty.Value", text.view(), L"changed");
        seen.status("getNamedProp", root->getNamedProp(Bstr(L"d").get(), Bstr(L"dv").get(), text.put()), S_OK);
        seen.text("getNamedProp", text.view(), L"dv");

        com_ptr<_CProperties> properties;
        seen.status("Properties", root->get_Properties(properties.put()), S_OK);
        if (!properties) return;
        long count = 0;
        seen.status("Properties.Count", properties->get_Count(&count), S_OK);
        seen.count("Properties.Count", count, 3);
        com_ptr<_CProperty> found;
        seen.status("Properties.Item", properties->get_Item(string_variant(L"a").get(), found.put()), S_OK);
        if (found) found->get_Value(text.put());
        seen.text("Properties.Item", text.view(), L"1");
        com_ptr<IEnumVARIANT> walk;
        seen.status("Properties.NewEnum", properties->get_NewEnum(walk.put()), S_OK);
        seen.text("a walk of the properties", first_walked(walk.get()), L"a");

        com_ptr<_CPropertyGroup> added;
        seen.status("AddPropertyGroup", root->AddPropertyGroup(Bstr(L"k").get(), Bstr(L"kv").get(), added.put()),
                    S_OK);
        com_ptr<_CPropertyGroup> deeper;
        seen.status("SubPropGroup", root->get_SubPropGroup(Bstr(L"g/h").get(), VARIANT_TRUE, deeper.put()), S_OK);
        if (deeper) deeper->get_Name(text.put());
        seen.text("SubPropGroup", text.view(), L"h");
        com_ptr<_CPropertyGroups> groups;
        seen.status("PropertyGroups", root->get_PropertyGroups(groups.put()), S_OK);
        if (!groups) return;
        seen.status("PropertyGroups.Count", groups->get_Count(&count), S_OK);
        seen.count("PropertyGroups.Count", count, 2);
        com_ptr<_CPropertyGroup> group;
        seen.status("PropertyGroups.Item", groups->get_Item(long_variant(0).get(), group.put()), S_OK);
        if (group) group->get_Name(text.put());
        seen.text("PropertyGroups.Item", text.view(), L"g");
        seen.status("PropertyGroups.NewEnum", groups->get_NewEnum(walk.put()), S_OK);
        seen.text("a walk of the groups", first_walked(walk.get()), L"g");
        seen.status("RemoveProperty", root->RemoveProperty(string_variant(L"d").get()), S_OK);
        seen.status("RemovePropertyGroup", root->RemovePropertyGroup(string_variant(L"k").get()), S_OK);

        // AddPropertyGroupObj with each kind of argument; the root's proxy must answer after each.
        com_ptr<_COrvane> local;
        com_ptr<_CPropertyGroup> local_root;
        InOutString local_xml(L"<local l='1'/>");
        if (SUCCEEDED(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane,
                                       local.put_void()))) {
            local->LoadXML(&local_xml.s, &answered);
            local->get_Root(local_root.put());
        }
        ThirdApartment apartment_three;
        _CPropertyGroup* third = apartment_three.root();
        com_ptr<IDispatch> foreign(new ForeignObject);
        _CPropertyGroup* none = nullptr;
        const struct {
            const char* what;
            _CPropertyGroup* argument;
            HRESULT expected;
        } objects[] = {
            {"a group of the same registry", group.get(), S_OK},
            {"the root of a registry of this apartment", local_root.get(), kTypeMismatch},
            {"the root of a registry of the multithreaded apartment", third, kTypeMismatch},
            {"Nothing", none, kObjectNotSet},
        };
        for (const auto& c : objects) {
            _CPropertyGroup* argument = c.argument;
            if (argument) argument->AddRef();
            seen.status(std::string("AddPropertyGroupObj of ") + c.what, root->AddPropertyGroupObj(&argument),
                        c.expected);
            if (argument) argument->Release();
            seen.status(std::string("Name after AddPropertyGroupObj of ") + c.what, root->get_Name(text.put()), S_OK);
        }
        // Late bound, through the IDispatch of the proxy, as a script in this apartment calls it.
        com_ptr<IDispatch> late;
        seen.status("IDispatch of the proxy", root->QueryInterface(IID_IDispatch, late.put_void()), S_OK);
        if (!late) return;
        Variant by_variable = Variant::of_object(group.get());
        Variant as_unknown;
        V_VT(as_unknown.raw()) = VT_UNKNOWN;
        V_UNKNOWN(as_unknown.raw()) = group.get();
        group->AddRef();
        const struct {
            const char* what;
            Variant argument;
            HRESULT expected;  // the status the exception carries
        } arguments[] = {
            {"a group", Variant::of_object(group.get()), S_OK},
            {"a group as IUnknown", as_unknown, S_OK},
            {"a variable holding a group", reference_to(by_variable), S_OK},
            {"a group of the multithreaded apartment", Variant::of_object(third), kTypeMismatch},
            {"an object that is no group", Variant::of_object(foreign.get()), DISP_E_TYPEMISMATCH},
            {"Nothing", Variant::of_object(nullptr), kObjectNotSet},
        };
        for (const auto& c : arguments) {
            Outcome outcome = client::invoke(late.get(), L"AddPropertyGroupObj", DISPATCH_METHOD, {c.argument});
            seen.status(std::string("late-bound AddPropertyGroupObj of ") + c.what,
                        outcome.status == DISP_E_EXCEPTION ? outcome.scode : outcome.status, c.expected);
            seen.text(std::string("Name late-bound after ") + c.what,
                      client::invoke(late.get(), L"Name", DISPATCH_PROPERTYGET).text(), L"r");
        }
    });
    EXPECT_EQ(seen.differences(), "");
    DeleteFileW(file.c_str());

    // The owner sees what the other apartment did: three copies of g and g itself.
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(apartment.registry->get_Root(root.put()), S_OK);
    com_ptr<_CPropertyGroups> groups;
    ASSERT_EQ(root->get_PropertyGroups(groups.put()), S_OK);
    long count = 0;
    groups->get_Count(&count);
    EXPECT_EQ(count, 5);
    Bstr value;
    root->get_Value(value.put());
    EXPECT_EQ(value, L"new");
}

TEST(Marshaling, NumberedErrorsCrossTheApartment) {
    constexpr HRESULT kDuplicate = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 457);
    const std::wstring description = L"This key is already associated with an element of this collection";
    struct {
        HRESULT early_bound = S_OK;
        bool error_object = false;
        std::wstring early_text;
        HRESULT late_bound = S_OK;
        HRESULT late_code = S_OK;
        std::wstring late_text;
    } seen;

    SecondApartment apartment;
    apartment.Run([&](_COrvane* registry) {
        InOutString xml(L"<r a='1'/>");
        VARIANT_BOOL loaded;
        registry->LoadXML(&xml.s, &loaded);
        com_ptr<_CPropertyGroup> root;
        if (FAILED(registry->get_Root(root.put()))) return;

        com_ptr<_CProperty> property;
        Bstr existing(L"a");
        seen.early_bound = root->AddProperty(existing.get(), nullptr, property.put());
        ThreadError error = take_thread_error();
        seen.error_object = error.present;
        seen.early_text = error.description;

        Outcome late = client::invoke(root.get(), L"AddProperty", DISPATCH_METHOD, {string_variant(L"a")});
        seen.late_bound = late.status;
        seen.late_code = late.scode;
        seen.late_text = late.description;
    });

    // Late-bound clients (scripts) get the number and the text in the exception information.
    EXPECT_EQ(seen.late_bound, DISP_E_EXCEPTION);
    EXPECT_EQ(seen.late_code, kDuplicate);
    EXPECT_EQ(seen.late_text, description);
    // Early-bound clients get the status; the error object is the platform's to carry over.
    EXPECT_EQ(seen.early_bound, kDuplicate);
    if (!seen.error_object) {
        GTEST_SKIP() << "this platform does not carry the error object of a call across apartments";
    }
    EXPECT_EQ(seen.early_text, description);
}

}  // namespace
}  // namespace orvane
