#pragma once
// A number that a long-running test takes from its environment (a seed, a count, a budget).

#include <cstdlib>

namespace orvane::testing {

inline unsigned long setting(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

}  // namespace orvane::testing
