#pragma once
// The benchmark's parts; each prints its lines through bench::report.

#include "client.h"

#include <initializer_list>

namespace bench {

// The cases that both C++ clients run: walks, lookups of existing paths, creations of new ones.
struct WalkCase {
    const char* name;
    const wchar_t* group;  // a path from the fixture's root; "" is the root itself
    bool properties;       // over the group's properties, or else over its sub-groups
};
inline constexpr WalkCase kWalks[] = {
    {"For Each over 0 properties", L"Empty", true},   {"For Each over 10 properties", L"", true},
    {"For Each over 1000 properties", L"Wide", true}, {"For Each over 0 groups", L"Empty", false},
    {"For Each over 10 groups", L"Ten", false},       {"For Each over 1000 groups", L"Big", false},
};

struct LookupCase {
    const char* name;
    const wchar_t* path;
};
inline constexpr LookupCase kLookups[] = {{"SubPropGroup, 1 segment, existing", L"Ten"},
                                          {"SubPropGroup, 3 segments, existing", L"a/b/c"}};

// Each creation is undone by removing the path's first segment, "n".
struct CreationCase {
    const char* name;
    const wchar_t* path;
    std::initializer_list<const wchar_t*> segments;
};
inline const CreationCase kCreations[] = {{"SubPropGroup, 1 segment, created (+ removal)", L"n", {L"n"}},
                                          {"SubPropGroup, 3 segments, created (+ removal)", L"n/m/o", {L"n", L"m", L"o"}}};

void run_early(const Fixture& fixture);
void run_late(const Fixture& fixture);
void run_scaling();
void run_sizes();
void run_tool();
void run_memory(const Fixture& fixture, long calls);

// Walks used by several parts, early bound.
void walk_properties(_CPropertyGroup* group);
void walk_groups(_CPropertyGroup* group);
void walk_attributes(IXMLDOMElement* element);
void walk_children(IXMLDOMElement* element);
void walk_siblings(IXMLDOMElement* element);
void walk_selection(IXMLDOMElement* element, BSTR pattern);

}  // namespace bench
