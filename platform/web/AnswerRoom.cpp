/*
 * Counts the bytes held by live Shares per client address, under one mutex; a Share's destructor
 * gives its bytes back.
 */
#include "platform/web/AnswerRoom.h"

#include <algorithm>

namespace web {

std::optional<AnswerRoom::Share> AnswerRoom::Take(const std::string& address, std::size_t bytes) {
  std::lock_guard g(lock_);
  std::size_t& held = held_[address];
  // An address that holds nothing always gets its share, however large.
  if (held > 0 && held + bytes > perAddress_) return std::nullopt;
  held += bytes;
  return std::optional<Share>(std::in_place, *this, address, bytes);
}

void AnswerRoom::GiveBack(const std::string& address, std::size_t bytes) {
  std::lock_guard g(lock_);
  const auto it = held_.find(address);
  if (it == held_.end()) return;
  it->second -= std::min(it->second, bytes);
  if (it->second == 0) held_.erase(it);
}

}  // namespace web
