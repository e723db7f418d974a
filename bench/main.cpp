// The benchmark: OrvaneLib against the raw DOM calls that do the same work, from C++ bound early
// and late; then how a walk scales, how lookups and adds grow with a group's size, memory over a
// million calls, the command-line tool against the least program doing its work, and whether both
// modules may unload once everything is released. Run it through scripts/bench.sh, which also runs
// the script clients and prints the tables.
// Usage: orvane_bench [parts...]   parts: early late scaling sizes memory tool unload (default: all)

#include "cases.h"
#include "measure.h"

#include <cstring>

namespace bench {

Settings& settings() {
    static Settings s;
    return s;
}

namespace {

long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atol(text) : fallback;
}

const wchar_t* const kModules[] = {L"OrvaneLib.dll", L"VariantEnum.dll"};

// Each module's own answer to DllCanUnloadNow. Asking takes a reference to the module, so that it
// stays mapped to be asked again after the apartment ends.
void report_unload(const char* when) {
    for (const wchar_t* module : kModules) {
        HMODULE handle = nullptr;
        GetModuleHandleExW(0, module, &handle);
        auto can_unload = handle ? reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
                                       reinterpret_cast<void*>(GetProcAddress(handle, "DllCanUnloadNow")))
                                 : nullptr;
        const char* answer = !can_unload ? "not loaded" : can_unload() == S_OK ? "S_OK" : "S_FALSE";
        std::printf("unload\t%s\t%ls\t%s\n", when, module, answer);
    }
    std::fflush(stdout);
}

bool wanted(int argc, char** argv, const char* part) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], part)) return true;
    }
    return false;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    settings().rounds = static_cast<int>(env_number("ORVANE_BENCH_ROUNDS", settings().rounds));
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    {
        Fixture fixture;
        if (wanted(argc, argv, "early")) run_early(fixture);
        if (wanted(argc, argv, "late")) run_late(fixture);
        if (wanted(argc, argv, "scaling")) run_scaling();
        if (wanted(argc, argv, "sizes")) run_sizes();
        if (wanted(argc, argv, "memory")) run_memory(fixture, env_number("ORVANE_BENCH_CALLS", 1000000));
        if (wanted(argc, argv, "tool")) run_tool();
    }
    report_unload("every object released");
    CoUninitialize();
    report_unload("after CoUninitialize");
    return 0;
}
