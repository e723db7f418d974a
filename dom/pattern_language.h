#pragma once
// Patterns in the platform's default selection language, read as that language reads them and
// written out as the XPath 1.0 expression that selects the same nodes: names match as written
// (their nodeName, prefix included, whatever namespace a default or a prefix puts them in), an
// index predicate counts from 0 ("Fragment[2]" is the third), and the language's own operators
// and functions ($eq$, $ieq$, $and$, $not$, $any$, $all$, "!", index(), end(), nodeType(),
// element(), attribute(), textnode(), pi(), ancestor()) get their meaning. Every selection is then
// made in XPath: the platform's own evaluator of this language kills the process on many
// malformed patterns ("a[", "a/", "a!"), so a pattern never reaches it; one that is not in the
// language is refused here with the reason.

#include <string>
#include <string_view>

namespace orvane::dom {

// The XPath expression for a pattern; raises E_FAIL with the reason when it is no pattern.
std::wstring xpath_of_pattern(std::wstring_view pattern);

}  // namespace orvane::dom
