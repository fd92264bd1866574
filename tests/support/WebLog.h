#pragma once
// What the "web" log (the server's log of sessions and pages) is given while this lives.
#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <mutex>
#include <string>
#include <vector>

class WebLog {
 public:
  WebLog() : previous_(Poco::Logger::get("web").getChannel()) { Poco::Logger::get("web").setChannel(lines_); }
  ~WebLog() { Poco::Logger::get("web").setChannel(previous_); }
  WebLog(const WebLog&) = delete;
  WebLog& operator=(const WebLog&) = delete;
  const std::vector<std::string>& Lines() const { return lines_->Lines; }

 private:
  struct Capture : Poco::Channel {
    void log(const Poco::Message& m) override {
      std::lock_guard guard(Lock);
      Lines.push_back(m.getText());
    }
    std::mutex Lock;  // serving threads log too
    std::vector<std::string> Lines;
  };
  Poco::AutoPtr<Capture> lines_{new Capture};
  Poco::Channel::Ptr previous_;
};
