/*
 * Reads a file's owner, group and access list into one allocated block, then compares lists or
 * builds a descriptor around the list alone. m_pAccess points into that block, so the two are
 * moved together and the list ends with the block.
 */
#include "file/file_security.h"

#include <cstring>

namespace orvane::file {

namespace {

bool same_entries(PACL first, PACL second) noexcept {
    // A null list grants everyone full access while an empty one grants nothing, so null matches
    // only null.
    if (!first || !second) return first == second;
    if (first->AceCount != second->AceCount) return false;
    for (WORD i = 0; i < first->AceCount; ++i) {
        void* one = nullptr;
        void* other = nullptr;
        if (!GetAce(first, i, &one) || !GetAce(second, i, &other)) return false;
        const WORD size = static_cast<const ACE_HEADER*>(one)->AceSize;
        // Equal sizes are established first, which keeps memcmp within both entries.
        if (size != static_cast<const ACE_HEADER*>(other)->AceSize || std::memcmp(one, other, size) != 0) return false;
    }
    return true;
}

}  // namespace

FileSecurity FileSecurity::of(HANDLE file) {
    // One query into a buffer that holds the descriptor of an ordinary file; a larger one is asked
    // again with the size the system names. (The system's other way to read it asks twice always.)
    constexpr SECURITY_INFORMATION kParts =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 1024;
    for (;;) {
        FileSecurity security;
        security.m_hDescriptor = LocalAlloc(LMEM_FIXED, size);
        if (!security.m_hDescriptor) return FileSecurity();
        DWORD needed = 0;
        if (GetKernelObjectSecurity(file, kParts, security.m_hDescriptor, size, &needed)) {
            BOOL present = FALSE;
            BOOL defaulted = FALSE;
            if (!GetSecurityDescriptorDacl(security.m_hDescriptor, &present, &security.m_pAccess, &defaulted)) {
                return FileSecurity();
            }
            // Without a list in the descriptor the system does not set the pointer.
            if (!present) security.m_pAccess = nullptr;
            return security;
        }
        // Going on only when the size grows keeps the loop from repeating the same query for ever.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return FileSecurity();
        size = needed;
    }
}

FileSecurity::~FileSecurity() {
    if (m_hDescriptor) LocalFree(m_hDescriptor);
}

FileSecurity& FileSecurity::operator=(FileSecurity&& other) noexcept {
    if (this != &other) {
        if (m_hDescriptor) LocalFree(m_hDescriptor);
        // The block itself stays where it is, so the list pointer remains right after the move.
        m_hDescriptor = std::exchange(other.m_hDescriptor, nullptr);
        m_pAccess = std::exchange(other.m_pAccess, nullptr);
    }
    return *this;
}

bool FileSecurity::grants_as(const FileSecurity& other) const noexcept {
    return same_entries(m_pAccess, other.m_pAccess);
}

// The result refers to this object's list without copying it, and must not be used after this
// object is gone.
SECURITY_DESCRIPTOR FileSecurity::access_only() const noexcept {
    SECURITY_DESCRIPTOR access;
    InitializeSecurityDescriptor(&access, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&access, TRUE, m_pAccess, FALSE);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // Protection is a control bit of the descriptor and not part of the list, so it has to be
    // carried over separately.
    if (GetSecurityDescriptorControl(m_hDescriptor, &control, &revision) && (control & SE_DACL_PROTECTED)) {
        SetSecurityDescriptorControl(&access, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    return access;
}

}  // namespace orvane::file
