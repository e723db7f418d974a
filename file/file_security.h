#pragma once
// A file's own security (owner, group and access control list), read from an open file so that a
// file that takes its place can be given the same. On the Unix file systems under this platform
// the access control list is what the file's mode bits map to.

#include <windows.h>

#include <utility>

namespace orvane::file {

class FileSecurity {
public:
    // The security of an open file (opened with READ_CONTROL); empty when the system does not say.
    static FileSecurity of(HANDLE file);

    FileSecurity() = default;
    ~FileSecurity();
    FileSecurity(FileSecurity&& other) noexcept { *this = std::move(other); }
    FileSecurity& operator=(FileSecurity&& other) noexcept;
    FileSecurity(const FileSecurity&) = delete;
    FileSecurity& operator=(const FileSecurity&) = delete;

    explicit operator bool() const noexcept { return m_hDescriptor != nullptr; }

    // Whether a file of this security grants what one of `other` grants: the same access control
    // entries, in the same order. The owner is left aside: a new file whose folder gives it the
    // replaced file's entries keeps them as the folder's, and only a privileged process could
    // name another owner.
    bool grants_as(const FileSecurity& other) const noexcept;

    // The whole descriptor, for a new file that is to have it from its creation.
    PSECURITY_DESCRIPTOR descriptor() const noexcept { return m_hDescriptor; }

    // The access control list alone (and whether it is protected from the folder's inherited
    // entries): a process may create a file that has the list of another's file, but may not
    // name another owner unless it holds the privilege to.
    SECURITY_DESCRIPTOR access_only() const noexcept;

private:
    // A local allocation of the system's, freed with LocalFree; the list points into it.
    PSECURITY_DESCRIPTOR m_hDescriptor = nullptr;
    PACL m_pAccess = nullptr;
};

}  // namespace orvane::file
