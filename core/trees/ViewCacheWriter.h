#pragma once
// Writes the view cache files off the request that built the tree: the load hands its node list over and answers;
// a writer thread (of lower priority than the serving threads) composes the file's text and puts it in place. For each file at most one write runs at a time, a
// newer tree replaces one whose write has not started, a reader of the file first waits for its write (or runs a
// write not yet started itself), and a delete drops a write not yet started and waits for one that runs.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/trees/TreeNodes.h"
#include "core/trees/ViewCaches.h"

class TViewCacheWriter {
 public:
  // The process's writer (two threads, started at the first write).
  static TViewCacheWriter& Instance();

  explicit TViewCacheWriter(int threads);
  ~TViewCacheWriter();  // ends the write in progress; writes not started are dropped (no file: built again)
  TViewCacheWriter(const TViewCacheWriter&) = delete;
  TViewCacheWriter& operator=(const TViewCacheWriter&) = delete;

  // Queues the file's write of `nodes` (an empty list deletes the file). A failed write leaves no file.
  void Write(const std::filesystem::path& file, TViewCacheKind kind, TTreeNodes nodes);
  // Returns once no write of `file` is queued or running; a queued one runs in the caller's thread.
  void Settle(const std::filesystem::path& file);
  // Drops a queued write of `file` and waits for a running one.
  void Cancel(const std::filesystem::path& file);
  // Returns once every queued write has been done.
  void SettleAll();

 private:
  struct Job {
    TViewCacheKind Kind;
    TTreeNodes Nodes;
  };
  // Takes the queued write (its file already out of order_) and runs it with the lock let go meanwhile.
  void RunQueued(std::unique_lock<std::mutex>& guard, std::map<std::filesystem::path, Job>::iterator queued);
  void Run(const std::filesystem::path& file, Job job);  // with the lock not held
  void Serve();

  const int threadCount_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::filesystem::path, Job> queued_;
  std::deque<std::filesystem::path> order_;  // the queued files, oldest first
  std::set<std::filesystem::path> running_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
