#include "platform/db/ConnectionPool.h"

#include "platform/db/ConnectionImpl.h"

namespace db {

ConnectionPool::ConnectionPool(std::size_t maxIdlePerTarget) : state_(std::make_shared<State>()) {
  state_->maxIdle = maxIdlePerTarget;
}

ConnectionPool::~ConnectionPool() { Clear(); }

Connection ConnectionPool::Acquire(const ConnectionParams& params) {
  auto impl = std::make_unique<Connection::Impl>();
  impl->target = BuildConnectTarget(params);
  impl->password = params.Password;
  impl->pool = state_;
  impl->poolKey = impl->target.Backend + '\n' + impl->target.ConnectString + '\n' + impl->target.PgPassLine;
  for (const auto& sql : impl->target.AfterOpen) impl->poolKey += '\n' + sql;
  for (;;) {
    std::unique_ptr<soci::session> s;
    {
      std::lock_guard guard(state_->lock);
      auto it = state_->idle.find(impl->poolKey);
      if (it == state_->idle.end()) break;
      s = std::move(it->second);
      state_->idle.erase(it);
    }
    // A server that went away since: drop that connection and try the next.
    if (s->is_connected()) {
      impl->session = std::move(s);
      return Connection(std::move(impl));
    }
    try {
      s.reset();
    } catch (...) {
      // nothing to do for a dead connection
    }
  }
  impl->session = OpenSession(impl->target, impl->password);
  return Connection(std::move(impl));
}

std::size_t ConnectionPool::IdleCount() const {
  std::lock_guard guard(state_->lock);
  return state_->idle.size();
}

void ConnectionPool::Clear() {
  std::multimap<std::string, std::unique_ptr<soci::session>> idle;
  {
    std::lock_guard guard(state_->lock);
    idle.swap(state_->idle);
  }
  for (auto& [key, s] : idle) {
    try {
      s.reset();
    } catch (...) {
      // closing an idle connection has no one to report to
    }
  }
}

}  // namespace db
