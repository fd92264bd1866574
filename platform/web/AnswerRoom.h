#pragma once
// What the answers on their way to one client address hold while they wait for the client to take them, bounded:
// an answer that would take the address past its room is refused, so that a client that does not read its answers
// stops getting new ones while the others go on. One answer alone always fits.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace web {

class AnswerRoom {
 public:
  explicit AnswerRoom(std::size_t perAddress) : perAddress_(perAddress) {}
  AnswerRoom(const AnswerRoom&) = delete;
  AnswerRoom& operator=(const AnswerRoom&) = delete;

  // A part of an address's room, given back when it ends.
  class Share {
   public:
    Share(AnswerRoom& room, std::string address, std::size_t bytes)
        : room_(&room), address_(std::move(address)), bytes_(bytes) {}
    Share(Share&& other) noexcept
        : room_(std::exchange(other.room_, nullptr)), address_(std::move(other.address_)), bytes_(other.bytes_) {}
    Share& operator=(Share&&) = delete;
    ~Share() {
      if (room_) room_->GiveBack(address_, bytes_);
    }

   private:
    AnswerRoom* room_;
    std::string address_;
    std::size_t bytes_;
  };

  // Room for `bytes` more of `address`, or none when its answers hold too much already.
  std::optional<Share> Take(const std::string& address, std::size_t bytes);

 private:
  void GiveBack(const std::string& address, std::size_t bytes);

  const std::size_t perAddress_;
  std::mutex lock_;
  std::unordered_map<std::string, std::size_t> held_;
};

}  // namespace web
