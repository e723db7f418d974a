// One of the programs that share a settings file in the sharing test: two threads, each in an
// apartment of its own, do `rounds` rounds on the file, then write what failed to `results`.
//   sharing_worker plain <file> <rounds> <results> <name>: load, add one property, save
//   sharing_worker edit <file> <rounds> <results> <name>: one locked edit adding 1 to Stats/count
// The results file holds "loads <n> saves <n> edits <n>", the failures counted, and then the
// text of each failure.
//   sharing_worker hold <file> <event>: starts a locked edit whose change sets the named event and
// then waits to be killed.
#include "orvane.hpp"

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Failures {
    std::mutex guard;
    long loads = 0, saves = 0, edits = 0;
    std::vector<std::wstring> texts;

    void add(long Failures::*kind, const std::wstring& text) {
        std::lock_guard<std::mutex> lock(guard);
        ++(this->*kind);
        if (texts.size() < 20) texts.push_back(text);
    }
};

void plain_rounds(const std::wstring& file, long rounds, const std::wstring& writer, Failures& failures) {
    orvane::registry settings;
    for (long round = 0; round < rounds; ++round) {
        if (!settings.load(file)) failures.add(&Failures::loads, L"round " + std::to_wstring(round) + L": not loaded");
        settings.root().add_property(writer + L"_" + std::to_wstring(round), L"1");
        try {
            settings.save(file);
        } catch (const orvane::error& failure) {
            failures.add(&Failures::saves, failure.description());
        }
    }
}

void edit_rounds(const std::wstring& file, long rounds, Failures& failures) {
    for (long round = 0; round < rounds; ++round) {
        try {
            orvane::edit(file,
                         [](orvane::group root) { root.set(L"Stats/count", root.get<long>(L"Stats/count", 0) + 1); });
        } catch (const orvane::error& failure) {
            failures.add(&Failures::edits, failure.description());
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) {
        const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (!ready) return 3;
        orvane::apartment com;
        orvane::edit(argv[2], [&](orvane::group) {
            SetEvent(ready);
            Sleep(INFINITE);
        });
        return 4;
    }
    if (argc != 6) return 2;
    const std::wstring mode = argv[1], file = argv[2], results = argv[4], name = argv[5];
    const long rounds = std::wcstol(argv[3], nullptr, 10);
    Failures failures;
    std::vector<std::thread> threads;
    for (int number = 0; number < 2; ++number) {
        threads.emplace_back([&, number] {
            orvane::apartment com;
            const std::wstring writer = name + L"_" + std::to_wstring(number);
            if (mode == L"plain") {
                plain_rounds(file, rounds, writer, failures);
            } else {
                edit_rounds(file, rounds, failures);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    FILE* out = _wfopen(results.c_str(), L"w");
    if (!out) return 3;
    std::fwprintf(out, L"loads %ld saves %ld edits %ld\n", failures.loads, failures.saves, failures.edits);
    for (const std::wstring& text : failures.texts) std::fwprintf(out, L"%ls\n", text.c_str());
    std::fclose(out);
    return 0;
}
