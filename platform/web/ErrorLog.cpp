/*
 * Routes every message of the "web" logger to one replaceable sink, prefixing each with the
 * session being served on that thread. The channel is attached on first use and stays attached.
 */
#include "platform/web/ErrorLog.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <mutex>

#include "platform/web/Session.h"

namespace web {
namespace {

class SinkChannel : public Poco::Channel {
 public:
  void log(const Poco::Message& msg) override {
    // The sink runs under the lock, so messages from different threads never reach it at once, and
    // a replaced sink is never called afterwards.
    std::lock_guard guard(lock_);
    if (sink_) sink_(SessionLogPrefix() + msg.getText());
  }
  void Set(LogSink sink) {
    std::lock_guard guard(lock_);
    sink_ = std::move(sink);
  }

 private:
  std::mutex lock_;
  LogSink sink_;
};

SinkChannel& Channel() {
  // The logger holds the channel for the process's life.
  static SinkChannel* channel = [] {
    // The logger takes its own reference, so the raw pointer stays valid after this AutoPtr goes
    // out of scope.
    Poco::AutoPtr<SinkChannel> c(new SinkChannel);
    Poco::Logger& logger = Poco::Logger::get("web");
    logger.setChannel(c);
    logger.setLevel(Poco::Message::PRIO_INFORMATION);
    return c.get();
  }();
  return *channel;
}

}  // namespace

void SetLogSink(LogSink sink) { Channel().Set(std::move(sink)); }

std::string SessionLogPrefix() {
  const Session* s = CurrentSessionOrNull();
  // Outside a session's request the prefix is empty.
  if (!s) return {};
  return "session #" + std::to_string(s->Number()) + " (" + s->RemoteAddress() + "): ";
}

}  // namespace web
