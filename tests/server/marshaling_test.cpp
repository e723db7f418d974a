// A registry created in one apartment and used from another: every call goes through the proxy
// that the platform builds from the registered type library, and runs in the owner's apartment.
#include "OrvaneLib.h"
#include "tests/support/late_binding.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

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
