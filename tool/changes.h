#pragma once
// The changes of one set or remove call: those on the command line, then the lines of its changes
// files, checked before the file is touched and made on one document, so that they are saved
// together or not at all.

#include "tool/command_line.h"
#include "tool/setting_path.h"

#include "orvane.hpp"

#include <string>
#include <vector>

namespace orvane::tool {

class change_list {
public:
    // Every change checked (paths parsed, files read); a usage failure names the first bad one.
    explicit change_list(const request& asked);

    // Makes every change on the document under top; a change that cannot be made (a removal of
    // something missing, one the library refuses) throws, and the caller saves nothing.
    void apply(const orvane::group& top) const;

private:
    struct change {
        bool remove;
        setting_path path;
        std::wstring value;
    };
    void add(const written_change& written);
    void read_changes_file(const std::wstring& file);

    std::vector<change> m_aChanges;
};

}  // namespace orvane::tool
