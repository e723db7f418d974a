// The enumerator adapter over a fake walker that hands out the numbers 0 .. n-1, logs the calls
// it receives, can be told to fail or to copy itself, and records its destruction.

#include "enumerator/variant_enumerator.h"
#include "runtime/variant.h"
#include "tests/support/outcome.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace orvane {
namespace {

using testing::ThreadError;
using testing::take_thread_error;

// An HRESULT of the walker's own, in FACILITY_ITF, so a test that gets exactly this value back
// knows the adapter passed the walker's failure on and did not put a code of its own in its place.
constexpr HRESULT kWalkerFailure = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201);

// Held by reference in each walker, and by a copy as well as its original, so the test can read
// the log and `destroyed` after the walkers are gone. The flags are looked at on every call, so a
// test may switch a failure on in the middle of a walk. The state must outlive its walkers, whose
// destructors write to it.
struct WalkerState {
    long size = 0;
    // -1 matches no element, so by default nothing fails. A failing More does not advance, so the
    // walk stays on this position and fails again on every retry until Skip or Reset moves it.
    long fail_at = -1;  // the position where More fails
    bool fail_skip = false;
    bool fail_reset = false;
    bool copyable = false;
    // One letter per call in the order received: M for More, R for Reset, C for Copy, and S
    // followed by the count for Skip. S9M is thus a Skip of 9 and then one More.
    std::wstring log;
    bool destroyed = false;  // by any of the walkers over this state
};

class FakeWalker final : public implements<FakeWalker, IVariantWalker, IVariantWalkerCopy> {
public:
    explicit FakeWalker(WalkerState& state, long position = 0) : m_oState(state), m_lPos(position) {}
    ~FakeWalker() override { m_oState.destroyed = true; }

    static com_ptr<IEnumVARIANT> start(WalkerState& state, com_ptr<IUnknown>* elsewhere = nullptr);

    HRESULT STDMETHODCALLTYPE More(VARIANT* v, VARIANT_BOOL* result) override {
        m_oState.log += L"M";
        if (m_lPos == m_oState.fail_at) return fail();
        *result = m_lPos < m_oState.size ? VARIANT_TRUE : VARIANT_FALSE;
        // The caller's variant may still hold an earlier value, so it is cleared before the new
        // one is written. At the end it is left untouched.
        if (*result) {
            VariantClear(v);
            V_VT(v) = VT_I4;
            V_I4(v) = m_lPos;
        }
        // The position advances even when the end was reported, so it can run past `size`; More
        // keeps answering VARIANT_FALSE there until Reset.
        ++m_lPos;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_oState.log += L"R";
        if (m_oState.fail_reset) return fail();
        m_lPos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(LONG* c) override {
        m_oState.log += L"S" + std::to_wstring(*c);
        if (m_oState.fail_skip) return fail();
        m_lPos += *c;
        return S_OK;
    }
    // The copy starts at the current position and shares the same state, so its calls land in the
    // same log. The out pointer is nulled before the refusal, and detach hands the new walker's
    // single reference to the caller.
    HRESULT STDMETHODCALLTYPE Copy(IVariantWalker** copy) override {
        m_oState.log += L"C";
        *copy = nullptr;
        if (!m_oState.copyable) return E_NOTIMPL;
        *copy = make<FakeWalker>(m_oState, m_lPos).detach();
        return S_OK;
    }

private:
    // Fails in both ways a client can see: the returned code, and an error object with a
    // description set on the calling thread. The tests check separately that the text arrives, or
    // that it is gone when the adapter has swallowed the failure.
    static HRESULT fail() {
        com_ptr<ICreateErrorInfo> create;
        CreateErrorInfo(create.put());
        create->SetDescription(const_cast<LPOLESTR>(L"the walker broke"));
        SetErrorInfo(0, create.try_as<IErrorInfo>().get());
        return kWalkerFailure;
    }

    WalkerState& m_oState;
    long m_lPos = 0;
};

// A walker of another make, which offers no copy interface at all.
class WalkerWithoutCopy final : public implements<WalkerWithoutCopy, IVariantWalker> {
public:
    explicit WalkerWithoutCopy(WalkerState& state) : m_oState(state) {}
    ~WalkerWithoutCopy() override { m_oState.destroyed = true; }

    HRESULT STDMETHODCALLTYPE More(VARIANT*, VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Skip(LONG*) override { return S_OK; }

private:
    WalkerState& m_oState;
};

// Made the way the library's walkers are made: a new adapter is connected to the walker, and the
// client gets the adapter's enumerator. `elsewhere`, when given, takes a reference to the adapter
// before Connect.
template <typename Walker>
com_ptr<IEnumVARIANT> connected(WalkerState& state, com_ptr<IUnknown>* elsewhere = nullptr) {
    // This reference ends when the function returns, so from then on the walker lives only by the
    // reference the adapter took in Connect.
    com_ptr<Walker> walker = make<Walker>(state);
    com_ptr<VariantEnumerator> adapter = make<VariantEnumerator>();
    if (elsewhere) *elsewhere = adapter.try_as<IUnknown>();
    IVariantWalker* self = walker.get();
    EXPECT_EQ(static_cast<IVariantEnumerator*>(adapter.get())->Connect(&self), S_OK);
    // Connect must only store the walker. The check also means that every call needs a state whose
    // log is still empty.
    EXPECT_EQ(state.log, L"") << "Connect called the walker";
    return adapter.try_as<IEnumVARIANT>();
}

com_ptr<IEnumVARIANT> FakeWalker::start(WalkerState& state, com_ptr<IUnknown>* elsewhere) {
    return connected<FakeWalker>(state, elsewhere);
}

// Next(count) spelled out: the status, how many it reported, and the values it filled in.
std::wstring next(const com_ptr<IEnumVARIANT>& enumerator, ULONG count) {
    // Room for eight elements, so `count` must not exceed 8. All eight slots are spelled out, not
    // just the first `fetched`, so a value written beyond the reported count shows up in the text.
    // With two elements fetched from the start the result is "ok 2: 0 1".
    VARIANT items[8];
    for (VARIANT& item : items) VariantInit(&item);
    // A value no request here can report, so a Next that fails without setting the count to 0
    // would be noticed.
    ULONG fetched = 99;
    HRESULT hr = enumerator->Next(count, items, &fetched);
    std::wstring spelled = hr == S_OK ? L"ok" : hr == S_FALSE ? L"end" : L"failed";
    spelled += L" " + std::to_wstring(fetched) + L":";
    for (VARIANT& item : items) {
        if (V_VT(&item) == VT_I4) spelled += L" " + std::to_wstring(V_I4(&item));
        else if (V_VT(&item) != VT_EMPTY) spelled += L" ?";
        VariantClear(&item);
    }
    return spelled;
}

std::wstring thread_error_description() {
    ThreadError error = take_thread_error();
    return error.present ? error.description : L"<none>";
}

class VariantEnumeratorTest : public ::testing::Test {
protected:
    // Runs after the test body's own references are released but while `state` still exists, so by
    // now the walker must be destroyed and the module must count no live objects. A test that
    // leaks a reference fails here even if its own checks pass.
    void TearDown() override {
        EXPECT_TRUE(state.destroyed) << "the walker outlived its enumerator";
        EXPECT_EQ(module::can_unload_now(), S_OK) << "the adapter outlived its enumerator";
    }
    WalkerState state;
};

TEST_F(VariantEnumeratorTest, NextFillsWhatItCanAndReportsTheEnd) {
    state.size = 5;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    EXPECT_EQ(next(enumerator, 2), L"ok 2: 0 1");
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 2");
    EXPECT_EQ(next(enumerator, 4), L"end 2: 3 4");
    EXPECT_EQ(next(enumerator, 3), L"end 0:");
    EXPECT_EQ(next(enumerator, 0), L"ok 0:");
    // The requests cost 2, 1, 3, 1 and 0 calls: the request for 4 gets 3 and 4 and then the end,
    // the next one only the end, and a request for 0 never asks.
    EXPECT_EQ(state.log, L"MMMMMMM") << "one More per element and one for the end of each request";

    VARIANT item;
    VariantInit(&item);
    // Those seven calls have taken the walker's position to 7, past the size of 5, so Reset is
    // needed before element 0 can be fetched again.
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(enumerator->Next(1, &item, nullptr), S_OK) << "one element needs no count";
    EXPECT_EQ(V_I4(&item), 0);
    EXPECT_EQ(enumerator->Next(2, &item, nullptr), E_POINTER);
    EXPECT_EQ(enumerator->Next(1, nullptr, nullptr), E_POINTER);
}

// Skip moves the walker ahead and fetches the last element it passes over, which tells whether it
// went past the end; Reset passes straight through.
TEST_F(VariantEnumeratorTest, SkipTellsWhetherItWentPastTheEnd) {
    state.size = 4;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    EXPECT_EQ(enumerator->Skip(2), S_OK);
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 2");
    EXPECT_EQ(enumerator->Skip(1), S_OK) << "onto the last element";
    EXPECT_EQ(next(enumerator, 1), L"end 0:");
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 0");
    EXPECT_EQ(enumerator->Skip(10), S_FALSE) << "past the end";
    EXPECT_EQ(next(enumerator, 1), L"end 0:");
    EXPECT_EQ(enumerator->Skip(0), S_OK);
    // Skip(n) becomes a walker Skip of n-1 and one More, and the walker's Skip is left out when
    // n-1 is 0. So Skip(2) logs S1M, Skip(1) only M, Skip(10) S9M, and Skip(0) nothing; the other
    // letters come from next and Reset.
    EXPECT_EQ(state.log, L"S1MMMMRMS9MM");
    EXPECT_EQ(enumerator->Skip(static_cast<ULONG>(LONG_MAX) + 1), hresult_of(ErrorNumber::Overflow))
        << "a count the walker's signed position cannot take";
    EXPECT_EQ(thread_error_description(), L"Overflow");
    EXPECT_EQ(state.log, L"S1MMMMRMS9MM") << "nothing reached the walker";
}

// An element that cannot be handed out is where a client gets stuck, unless Skip moves past it.
TEST_F(VariantEnumeratorTest, SkipMovesPastAnElementThatFails) {
    state.size = 3;
    state.fail_at = 1;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 0");
    EXPECT_EQ(next(enumerator, 1), L"failed 0:");
    // More cannot get past element 1, since it fails without advancing, and Reset would only lead
    // back to it. The adapter therefore has to use the walker's own Skip after the failed step,
    // which is why the following request starts at 2.
    EXPECT_EQ(enumerator->Skip(1), S_OK);
    EXPECT_EQ(thread_error_description(), L"<none>") << "the step's error is not left behind";
    EXPECT_EQ(next(enumerator, 2), L"end 1: 2");
}

TEST_F(VariantEnumeratorTest, CloneGivesAnIndependentTwinAtTheSamePosition) {
    state.size = 4;
    state.copyable = true;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 0");
    com_ptr<IEnumVARIANT> twin;
    ASSERT_EQ(enumerator->Clone(twin.put()), S_OK);
    ASSERT_TRUE(twin);
    EXPECT_EQ(next(twin, 2), L"ok 2: 1 2");
    EXPECT_EQ(next(enumerator, 1), L"ok 1: 1") << "the original did not move with its twin";
    EXPECT_EQ(twin->Reset(), S_OK);
    EXPECT_EQ(next(twin, 1), L"ok 1: 0");
    // Releasing the original destroys its walker, so the twin can go on only if it has a walker of
    // its own. Having fetched 0 since its Reset, it still has 1, 2 and 3 to give.
    enumerator = nullptr;
    EXPECT_EQ(next(twin, 8), L"end 3: 1 2 3") << "the twin outlives the original";
    EXPECT_EQ(enumerator, nullptr);
    EXPECT_EQ(twin->Clone(nullptr), E_POINTER);
}

TEST_F(VariantEnumeratorTest, CloneOfAWalkerThatCannotCopyFails) {
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    // Starts out non-null, so the check below proves that a failed Clone clears the out pointer.
    // It is borrowed without a reference, so overwriting it leaks nothing.
    IEnumVARIANT* copy = enumerator.get();
    EXPECT_EQ(enumerator->Clone(&copy), E_NOTIMPL);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(VariantEnumeratorTest, CloneOfAWalkerWithoutTheCopyInterfaceIsNotImplemented) {
    com_ptr<IEnumVARIANT> enumerator = connected<WalkerWithoutCopy>(state);
    IEnumVARIANT* copy = enumerator.get();
    EXPECT_EQ(enumerator->Clone(&copy), E_NOTIMPL) << "an empty twin would end a walk that has not ended";
    EXPECT_EQ(copy, nullptr);
}

// A request that meets a failing element hands out what it fetched before it; the next request
// meets the error, so no element is passed over.
TEST_F(VariantEnumeratorTest, WalkerErrorsReachTheClientWithTheirText) {
    state.size = 5;
    state.fail_at = 2;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    EXPECT_EQ(next(enumerator, 3), L"end 2: 0 1");
    EXPECT_EQ(thread_error_description(), L"<none>") << "a request that hands out elements leaves no error";
    EXPECT_EQ(next(enumerator, 3), L"failed 0:");
    EXPECT_EQ(thread_error_description(), L"the walker broke");
    VARIANT items[2];
    ULONG fetched = 99;
    // Asking again meets the same element and the same code, and the count is set to 0 although
    // the call fails.
    EXPECT_EQ(enumerator->Next(2, items, &fetched), kWalkerFailure);
    EXPECT_EQ(fetched, 0u);

    state.fail_skip = state.fail_reset = true;
    // The count must be at least 2 for the walker's Skip to be called first; Skip(1) would go
    // straight to More and its failure at element 2.
    EXPECT_EQ(enumerator->Skip(2), kWalkerFailure);
    EXPECT_EQ(thread_error_description(), L"the walker broke");
    EXPECT_EQ(enumerator->Reset(), kWalkerFailure);
    EXPECT_EQ(thread_error_description(), L"the walker broke");
}

// Wherever the failing element stands in a request, every element fetched before it is handed
// out, the first one alone included, and the next request meets the failure.
TEST(VariantEnumerator, ARequestHandsOutEveryElementBeforeAFailingOne) {
    // Stops at 3 because a request for 4 reaches positions 0 to 3, so each round meets the failing
    // element, and with a size of 5 the end cannot be what cuts it short. Failing at 3 gives "end
    // 3: 0 1 2". Position 0 is left out, as nothing would be fetched before it.
    for (long fail_at = 1; fail_at <= 3; ++fail_at) {
        SCOPED_TRACE("failing at " + std::to_string(fail_at));
        WalkerState state;
        state.size = 5;
        state.fail_at = fail_at;
        com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
        std::wstring before;
        for (long i = 0; i < fail_at; ++i) before += L" " + std::to_wstring(i);
        EXPECT_EQ(next(enumerator, 4), L"end " + std::to_wstring(fail_at) + L":" + before);
        EXPECT_EQ(thread_error_description(), L"<none>");
        EXPECT_EQ(next(enumerator, 2), L"failed 0:");
        EXPECT_EQ(thread_error_description(), L"the walker broke");
    }
}

TEST_F(VariantEnumeratorTest, WalkerAndAdapterLiveAsLongAsAnyClientReference) {
    state.size = 2;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state);
    com_ptr<IDispatch> other = enumerator.try_as<IDispatch>();
    com_ptr<IEnumVARIANT> copy = enumerator;
    enumerator = nullptr;
    EXPECT_FALSE(state.destroyed);
    EXPECT_EQ(next(copy, 1), L"ok 1: 0");
    copy = nullptr;
    EXPECT_FALSE(state.destroyed) << "a reference to another interface of the adapter is a client's too";
    // The walk goes on at 1, after the 0 fetched through `copy`, so both interfaces lead to the
    // same adapter and walker.
    EXPECT_EQ(next(other.try_as<IEnumVARIANT>(), 2), L"end 1: 1");
    other = nullptr;
    EXPECT_TRUE(state.destroyed);
}

// Who else holds the adapter while it is connected changes nothing: the client's enumerator walks
// to the end, and both objects go with the last reference.
TEST_F(VariantEnumeratorTest, AReferenceHeldElsewhereAtConnectChangesNothing) {
    state.size = 2;
    com_ptr<IUnknown> elsewhere;
    com_ptr<IEnumVARIANT> enumerator = FakeWalker::start(state, &elsewhere);
    elsewhere = nullptr;
    EXPECT_FALSE(state.destroyed) << "the walker was let go while the client held its enumerator";
    EXPECT_EQ(next(enumerator, 3), L"end 2: 0 1");
    enumerator = nullptr;
    EXPECT_TRUE(state.destroyed);

    WalkerState other;
    other.size = 1;
    com_ptr<IUnknown> held;
    // The returned enumerator is dropped at the end of this statement, which leaves `held` as the
    // only reference to the adapter.
    FakeWalker::start(other, &held);
    EXPECT_FALSE(other.destroyed) << "a reference from elsewhere keeps adapter and walker";
    held = nullptr;
    EXPECT_TRUE(other.destroyed);
}

TEST_F(VariantEnumeratorTest, EnumeratorNeverUsedIsFreedToo) {
    FakeWalker::start(state);
    EXPECT_TRUE(state.destroyed);
    EXPECT_EQ(state.log, L"");
}

TEST(VariantEnumerator, AdapterWithoutWalkerAnswersTheEnd) {
    {
        // The inner block releases the enumerator and its twin before the module is asked whether
        // it can unload.
        com_ptr<IEnumVARIANT> enumerator = make<VariantEnumerator>().try_as<IEnumVARIANT>();
        EXPECT_EQ(next(enumerator, 2), L"end 0:");
        EXPECT_EQ(enumerator->Skip(1), S_FALSE);
        com_ptr<IEnumVARIANT> twin;
        // With no walker there is nothing to copy, and an empty twin is a true copy of an empty
        // walk, so Clone succeeds here, unlike for a walker that lacks the copy interface.
        EXPECT_EQ(enumerator->Clone(twin.put()), S_OK);
        EXPECT_EQ(next(twin, 1), L"end 0:");
        EXPECT_EQ(enumerator->Reset(), S_OK);
        IVariantWalker* none = nullptr;
        EXPECT_EQ(enumerator.try_as<IVariantEnumerator>()->Connect(&none), S_OK);
        EXPECT_EQ(enumerator.try_as<IVariantEnumerator>()->Connect(nullptr), S_OK);
        EXPECT_EQ(next(enumerator, 1), L"end 0:");
    }
    EXPECT_EQ(module::can_unload_now(), S_OK);
}

}  // namespace
}  // namespace orvane
