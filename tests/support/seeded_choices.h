#pragma once
// The random choices of a seeded test: one seed gives one sequence of them, so that a failure
// names the seed that repeats it.

#include <random>
#include <string>
#include <vector>

namespace orvane::testing {

class SeededChoices {
protected:
    explicit SeededChoices(unsigned long seed) : m_oRandom(seed) {}

    int Below(int n) { return static_cast<int>(m_oRandom() % static_cast<unsigned>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[Below(static_cast<int>(from.size()))];
    }
    // Up to three of the pieces in a row, and half the time a long run after them (shortest, plus
    // up to spread more), so that long values far into a file come up too.
    std::wstring Joined(const std::vector<std::wstring>& pieces, int shortest_run, int spread) {
        std::wstring text;
        const int count = Below(4);
        for (int i = 0; i < count; ++i) text += Pick(pieces);
        if (Chance(2)) text += std::wstring(shortest_run + Below(spread), L'v');
        return text;
    }

private:
    std::mt19937 m_oRandom;
};

}  // namespace orvane::testing
