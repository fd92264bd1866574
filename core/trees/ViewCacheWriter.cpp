#include "core/trees/ViewCacheWriter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iostream>

namespace fs = std::filesystem;

TViewCacheWriter& TViewCacheWriter::Instance() {
  static TViewCacheWriter writer(2);
  return writer;
}

TViewCacheWriter::TViewCacheWriter(int threads) : threadCount_(std::max(threads, 1)) {}

TViewCacheWriter::~TViewCacheWriter() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    queued_.clear();
    order_.clear();
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TViewCacheWriter::Write(const fs::path& file, TViewCacheKind kind, TTreeNodes nodes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto [it, added] = queued_.insert_or_assign(file, Job{kind, std::move(nodes)});
    if (added) order_.push_back(file);
    if (threads_.empty())
      for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Serve(); });
  }
  changed_.notify_all();  // the same condition serves the writers and those who wait for a file
}

void TViewCacheWriter::Settle(const fs::path& file) {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    if (running_.contains(file)) {
      changed_.wait(guard);
      continue;
    }
    auto it = queued_.find(file);
    if (it == queued_.end()) return;
    order_.erase(std::find(order_.begin(), order_.end(), file));
    RunQueued(guard, it);
  }
}

void TViewCacheWriter::Cancel(const fs::path& file) {
  std::unique_lock<std::mutex> guard(lock_);
  if (queued_.erase(file)) order_.erase(std::find(order_.begin(), order_.end(), file));
  changed_.wait(guard, [&] { return !running_.contains(file); });
}

void TViewCacheWriter::SettleAll() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [&] { return queued_.empty() && running_.empty(); });
}

void TViewCacheWriter::RunQueued(std::unique_lock<std::mutex>& guard, std::map<fs::path, Job>::iterator queued) {
  const fs::path file = queued->first;
  Job job = std::move(queued->second);
  queued_.erase(queued);
  running_.insert(file);
  guard.unlock();
  Run(file, std::move(job));
  guard.lock();
  running_.erase(file);
  changed_.notify_all();
}

void TViewCacheWriter::Run(const fs::path& file, Job job) {
  try {
    std::string text = ViewCacheText(job.Nodes, job.Kind);
    TTreeNodes().swap(job.Nodes);  // the list's memory goes back before the file is written
    PutViewCache(file, text);
  } catch (const std::exception& e) {
    // No file is left: the next load builds the tree again.
    std::cerr << "kr_service: " << e.what() << std::endl;
  }
}

void TViewCacheWriter::Serve() {
  // Below the serving threads: a load's answer goes out before the file of the tree it showed is composed.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    // The oldest queued file whose write is not running already.
    auto next = order_.end();
    changed_.wait(guard, [&] {
      next = std::find_if(order_.begin(), order_.end(), [&](const fs::path& f) { return !running_.contains(f); });
      return stopping_ || next != order_.end();
    });
    if (stopping_) return;
    auto it = queued_.find(*next);
    order_.erase(next);
    RunQueued(guard, it);
  }
}
