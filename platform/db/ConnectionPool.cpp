#include "platform/db/ConnectionPool.h"

#include "platform/db/ConnectionImpl.h"

namespace db {

std::unique_ptr<Link> ConnectionPool::State::PopIdle(const std::string* key) {
  auto it = key ? idle.find(*key) : idle.begin();
  if (it == idle.end()) return nullptr;
  std::unique_ptr<Link> link = std::move(it->second.back());
  it->second.pop_back();
  if (it->second.empty()) idle.erase(it);
  --idleCount;
  return link;
}

std::unique_ptr<Link> ConnectionPool::State::Take(const std::string& key, const ConnectTarget& target,
                                                  const std::string& password, bool waitWhenBusy) {
  std::unique_lock guard(lock);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::unique_ptr<Link> link = PopIdle(&key);
    if (link) {
      guard.unlock();
      // A server that went away since (PostgreSQL and MySQL ask the server): drop it and try the next.
      if (link->session->is_connected()) return link;
      link.reset();
      guard.lock();
      --open;
      continue;
    }
    if (open < maxSize) {
      ++open;
      guard.unlock();
      try {
        link = std::make_unique<Link>();
        link->session = OpenSession(target, password);
      } catch (...) {
        guard.lock();
        --open;
        guard.unlock();
        freed.notify_one();
        throw;
      }
      return link;
    }
    if (idleCount > 0) {
      // The pool is full with idle connections to other targets: one of them makes room.
      link = PopIdle(nullptr);
      --open;
      guard.unlock();
      link.reset();
      guard.lock();
      continue;
    }
    if (!waitWhenBusy) return nullptr;
    if (!freed.wait_until(guard, deadline, [&] { return open < maxSize || idleCount > 0; })) {
      const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
      throw PoolBusyError(target.Description + ": all " + std::to_string(maxSize) +
                              " database connections are in use and none came free within " +
                              std::to_string(seconds) + " s",
                          maxSize, seconds);
    }
  }
}

void ConnectionPool::State::GiveBack(const std::string& key, std::unique_ptr<Link> link) {
  {
    std::lock_guard guard(lock);
    if (!link->broken) {
      idle[key].push_back(std::move(link));
      ++idleCount;
    } else {
      --open;
    }
  }
  freed.notify_one();
  link.reset();  // a broken one closes outside the lock
}

ConnectionPool::ConnectionPool(std::size_t maxSize, std::chrono::milliseconds wait)
    : state_(std::make_shared<State>()) {
  state_->maxSize = maxSize == 0 ? 1 : maxSize;
  state_->wait = wait;
}

ConnectionPool::~ConnectionPool() { Clear(); }

Connection ConnectionPool::Acquire(const ConnectionParams& params) {
  auto impl = std::make_unique<Connection::Impl>();
  impl->target = BuildConnectTarget(params);
  impl->password = params.Password;
  impl->pool = state_;
  impl->pooled = true;
  impl->poolKey = impl->target.Backend + '\n' + impl->target.ConnectString + '\n' + impl->target.PgPassLine;
  for (const auto& sql : impl->target.AfterOpen) impl->poolKey += '\n' + sql;
  // A pool busy with connections in use is no database that cannot be opened: without a free one this connection
  // takes one at its first statement, which waits its bounded time.
  impl->link = state_->Take(impl->poolKey, impl->target, impl->password, /*waitWhenBusy=*/false);
  return Connection(std::move(impl));
}

void ConnectionPool::SetWait(std::chrono::milliseconds wait) {
  std::lock_guard guard(state_->lock);
  state_->wait = wait;
}

std::size_t ConnectionPool::IdleCount() const {
  std::lock_guard guard(state_->lock);
  return state_->idleCount;
}

std::size_t ConnectionPool::InUseCount() const {
  std::lock_guard guard(state_->lock);
  return state_->open - state_->idleCount;
}

void ConnectionPool::Clear() {
  std::map<std::string, std::vector<std::unique_ptr<Link>>> idle;
  {
    std::lock_guard guard(state_->lock);
    idle.swap(state_->idle);
    state_->open -= state_->idleCount;
    state_->idleCount = 0;
  }
  state_->freed.notify_all();
}

}  // namespace db
