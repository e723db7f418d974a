#pragma once
// A group written out for a reader: its list (properties as NAME=VALUE, then sub-groups as NAME/),
// its tree (indented two spaces a level, properties as @NAME = VALUE under their group), and its
// XML as the library sees it (properties, sub-groups, then the value; no comments).

#include "tool/text_output.h"

#include "orvane.hpp"

namespace orvane::tool {

void write_list(const orvane::group& group, text_output& out);
void write_tree(const orvane::group& group, text_output& out);
void write_xml(const orvane::group& group, text_output& out);

}  // namespace orvane::tool
