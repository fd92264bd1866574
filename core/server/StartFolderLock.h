#pragma once
// The hold of one server on its start folder: an exclusive lock on temp/.kr_service.lock (which holds the
// holder's pid), kept for the life of the object. A second server started in the same folder cannot take it and
// stops before it touches anything there (the sweep of temp/ among them).
#include <filesystem>

class StartFolderLock {
 public:
  // Creates temp/ when missing. Throws StartupError naming the folder (and the running server's pid) when another
  // process holds it, or when the lock file cannot be made.
  explicit StartFolderLock(const std::filesystem::path& tempFolder);
  ~StartFolderLock();
  StartFolderLock(const StartFolderLock&) = delete;
  StartFolderLock& operator=(const StartFolderLock&) = delete;

  static constexpr const char* FileName = ".kr_service.lock";

 private:
  int fd_ = -1;
};
