#pragma once
// The random choices of a seeded test: one seed gives one sequence of them, so that a failure
// names the seed that repeats it.

#include <random>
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

private:
    std::mt19937 m_oRandom;
};

}  // namespace orvane::testing
