#pragma once
// Whether another writer still has a file, where Linux has no exclusive opening to test it by.
#include <filesystem>

namespace os {

// False when the file does not exist. Otherwise true while a process holds it open (a descriptor in
// /proc/PID/fd on the same device and inode) or holds an advisory lock on it (flock, or a POSIX record lock).
// Only processes whose /proc entries the caller may read are seen: those of the same account (all, as root).
bool IsFileInUse(const std::filesystem::path& file);

}  // namespace os
