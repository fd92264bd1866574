/*
 * Free helpers work out a user's status and split a message by UTF-16 length; TMessenger reads
 * users, unread counts and conversations, and writes read marks and new messages. Each method
 * opens its own object manager. The window filter goes into the SQL only where the dialect
 * compares date-times there, and every read also checks window.Contains in C++, so both paths keep
 * the same rows. MarkRead and Send each wrap their writes in one db::Transaction.
 */
#include "core/messenger/Messenger.h"

#include <cmath>
#include <cstdint>

#include "platform/db/Connection.h"
#include "platform/text/Utf8.h"

TUserStatus UserStatusOf(const TLiteUsersList& user, datetime::TDateTime databaseNow) {
  // For example, a heartbeat 31 seconds before databaseNow gives offline, while one at exactly 30
  // seconds still counts as online or busy.
  if (datetime::SecondsBetween(databaseNow, user.ActionDateTime) > 30) return usOffline;
  // Only UserOnlineStatus 1 means busy; any other value shows as online.
  return user.UserOnlineStatus == 1 ? usBusy : usOnline;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  // NextCodePoint moves `at` past one character, and code points from 0x10000 up take a surrogate
  // pair. For example, "a😀" counts 3 units.
  for (std::size_t at = 0; at < utf8.size();) units += text::NextCodePoint(utf8, at) >= 0x10000 ? 2 : 1;
  return units;
}

std::vector<std::string> SplitMessage(std::string_view utf8, std::size_t pieceUnits) {
  std::vector<std::string> pieces;
  if (pieceUnits < 2) pieceUnits = 2;  // a surrogate pair must fit into one piece
  std::string piece;
  std::size_t units = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = text::NextCodePoint(utf8, at);
    const std::size_t width = c >= 0x10000 ? 2 : 1;
    // Example with pieceUnits 3 and the text "ab😀": a and b bring units to 2, then 😀 would make 4,
    // so "ab" is pushed and 😀 starts the next piece.
    if (units + width > pieceUnits) {
      pieces.push_back(std::move(piece));
      piece.clear();
      units = 0;
    }
    text::AppendUtf8(piece, c);
    units += width;
    // A full piece is pushed at once. Because pieceUnits is at least 2, the test above never fires
    // on an empty piece, so no empty piece is ever stored.
    if (units == pieceUnits) {
      pieces.push_back(std::move(piece));
      piece.clear();
      units = 0;
    }
  }
  // The last, partly filled piece; an empty text never gets here with content and returns no
  // piece.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::vector<TLiteUsersList> TMessenger::ReadOtherUsers() const {
  orm::TObjectManager m = db_.Manager();
  auto users = m.Find<TLiteUsersList>().Select({"UserName"}).OrderBy("UserName").OrderBy("Id").List();
  // The signed-in user is dropped after the read, not in the query.
  std::erase_if(users, [this](const TLiteUsersList& u) { return u.Id == me_; });
  return users;
}

std::unordered_map<int, TListedUserState> TMessenger::ReadUserStates(datetime::TDateTime databaseNow,
                                                                     const TMessageWindow& window) const {
  orm::TObjectManager m = db_.Manager();
  std::unordered_map<int, TListedUserState> states;
  for (TLiteUsersList& u :
       m.Find<TLiteUsersList>().Select({"UserName", "UserOnlineStatus", "ActionDateTime"}).List()) {
    // Indexing the map creates the entry, so each listed row gets its state before the message
    // counts are added.
    TListedUserState& s = states[u.Id];
    s.Exists = true;
    s.Status = UserStatusOf(u, databaseNow);
    s.UserName = std::move(u.UserName);
  }
  // Messages to me that I have not read, and mine that I have not seen in the chat.
  auto criteria = m.Find<TLiteMessages>();
  criteria.Where((orm::Eq("ToUserId", me_) && orm::Eq("ToMessageRead", false)) ||
                 (orm::Eq("FromUserId", me_) && orm::Eq("FromMessageRead", false)));
  LimitToMessageWindow(criteria, db_.ComparesDateTimesInSql(), window);
  for (const TLiteMessages& msg :
       criteria.Select({"FromUserId", "ToUserId", "FromMessageRead", "ToMessageRead", "ActionDateTime"}).List()) {
    // This check repeats the SQL window, which keeps the counts the same on dialects that filtered
    // nothing in SQL.
    if (!window.Contains(msg.ActionDateTime)) continue;
    if (msg.ToUserId == me_ && !msg.ToMessageRead) ++states[msg.FromUserId].Unread;
    // The ToUserId test keeps a message to oneself from counting twice; it is counted once, above,
    // under the user's own Id. A sender whose row is gone still gets an entry, with Exists false.
    if (msg.FromUserId == me_ && !msg.FromMessageRead && msg.ToUserId != me_) ++states[msg.ToUserId].Unread;
  }
  return states;
}

std::vector<TLiteMessages> TMessenger::ReadConversation(int other, const TMessageWindow& window) const {
  orm::TObjectManager m = db_.Manager();
  auto criteria = m.Find<TLiteMessages>();
  criteria.Where((orm::Eq("FromUserId", me_) && orm::Eq("ToUserId", other)) ||
                 (orm::Eq("FromUserId", other) && orm::Eq("ToUserId", me_)));
  LimitToMessageWindow(criteria, db_.ComparesDateTimesInSql(), window);
  auto messages = criteria.OrderBy("ActionDateTime", false).OrderBy("Id").List();
  // Rows outside the window are dropped here when the query could not filter them itself.
  std::erase_if(messages, [&](const TLiteMessages& msg) { return !window.Contains(msg.ActionDateTime); });
  return messages;
}

int TMessenger::MarkRead(const std::vector<TLiteMessages>& messages) const {
  std::vector<std::pair<TLiteMessages, std::vector<std::string>>> changes;
  for (const TLiteMessages& msg : messages) {
    // The message is copied, so the caller's vector is left unchanged. `members` names only the
    // flags that flip, and a message to oneself can flip both.
    TLiteMessages marked = msg;
    std::vector<std::string> members;
    if (msg.ToUserId == me_ && !msg.ToMessageRead) {
      marked.ToMessageRead = true;
      members.emplace_back("ToMessageRead");
    }
    if (msg.FromUserId == me_ && !msg.FromMessageRead) {
      marked.FromMessageRead = true;
      members.emplace_back("FromMessageRead");
    }
    if (!members.empty()) changes.emplace_back(std::move(marked), std::move(members));
  }
  // When nothing changes, no manager or transaction is opened.
  if (changes.empty()) return 0;
  orm::TObjectManager m = db_.Manager();
  // One commit for the whole refresh rather than one per row.
  db::Transaction t(db_.Connection());
  for (const auto& [msg, members] : changes) m.Update(msg, members);
  t.Commit();
  return static_cast<int>(changes.size());
}

int TMessenger::Send(int to, std::string_view text, datetime::TDateTime sentAt) const {
  // The text is split with the default MessagePieceLength.
  const std::vector<std::string> pieces = SplitMessage(text);
  if (pieces.empty()) return 0;
  orm::TObjectManager m = db_.Manager();
  // All pieces or none: a failure halfway must not leave half a message behind.
  db::Transaction t(db_.Connection());
  for (const std::string& piece : pieces) {
    TLiteMessages msg;
    msg.FromUserId = me_;
    msg.ToUserId = to;
    msg.FromMessageRead = false;
    msg.ToMessageRead = false;
    msg.MessageName = piece;
    msg.CorporateMessage = false;
    msg.ImportantMessage = false;
    msg.ElementType = -1;
    msg.ElementId = -1;
    // Every piece shares one time, so their order in a conversation rests on the Id ordering that
    // ReadConversation adds.
    msg.ActionDateTime = sentAt;
    m.Save(msg);
  }
  t.Commit();
  return static_cast<int>(pieces.size());
}

TUserCard TMessenger::ReadUserCard(int userId) const {
  orm::TObjectManager m = db_.Manager();
  TUserCard card;
  // A missing user leaves UserName empty, while the linked workers are still read.
  if (auto user = m.Find<TLiteUsersList>().Where(orm::Eq("Id", userId)).Select({"UserName"}).List(); !user.empty())
    card.UserName = std::move(user.front().UserName);
  card.Workers = m.Find<TLiteWorker>()
                     .Where(orm::Eq("WorkerUserId", userId))
                     .Select({"WorkerName", "WorkerGender", "WorkerPhotoName"})
                     .OrderBy("Id")
                     .List();
  return card;
}

std::string TMessenger::ReadPhoto64(int workerId) const {
  orm::TObjectManager m = db_.Manager();
  auto stored = m.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({"WorkerPhotoData64"}).List();
  // Both a missing row and an empty photo give the empty text.
  return stored.empty() ? std::string() : std::move(stored.front().WorkerPhotoData64.Data);
}
