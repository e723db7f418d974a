#pragma once
// The tool's six commands, each on one file: what it prints goes to out, a failure is thrown.

#include "tool/command_line.h"
#include "tool/outcome.h"
#include "tool/text_output.h"

namespace orvane::tool {

exit_code run_command(const request& asked, text_output& out);

}  // namespace orvane::tool
