#pragma once
// The reads and writes of the messenger: the other users with their online state and unread counts, the
// conversation with one user inside the message window, the reading marks, sending a text in pieces, and the
// card of a user's workers. Every call makes its own object manager over the session's connection and keeps
// nothing; each load reads its rows in one batch, never once per listed user.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/entities/Entities.h"
#include "core/messenger/MessageWindow.h"
#include "core/session/SessionDatabase.h"
#include "platform/datetime/DateTime.h"

// A message list covers MessageWindowOf the server machine's local date.

// The image index of a user in the list: 0 offline, 1 online, 2 busy.
enum TUserStatus { usOffline = 0, usOnline = 1, usBusy = 2 };
// Online while the last heartbeat (database time) is at most 30 whole seconds from `databaseNow`; busy when
// online with UserOnlineStatus 1.
TUserStatus UserStatusOf(const TLiteUsersList& user, datetime::TDateTime databaseNow);

// Length of a UTF-8 text in UTF-16 code units (a character outside the BMP counts 2).
std::size_t Utf16Length(std::string_view utf8);
// Cuts a UTF-8 text into pieces of at most `pieceUnits` UTF-16 code units, walking it character by character,
// so that no piece ends inside a UTF-8 sequence or between the two halves of a surrogate pair: a character of
// two units that would not fit ends the piece one unit short. Bytes that are not UTF-8 become U+FFFD (the
// database would refuse them). An empty text gives no piece.
std::vector<std::string> SplitMessage(std::string_view utf8, std::size_t pieceUnits = MessagePieceLength);

// One user of the list as the passive refresh sees it.
struct TListedUserState {
  bool Exists = false;          // the user's row is still there
  std::string UserName;         // its current name ("" when gone)
  TUserStatus Status = usOffline;
  int Unread = 0;               // unread messages from the user to me and mine to them that I have not seen
};

// The worker card of a user: the user's current name and the linked workers in Id order.
struct TUserCard {
  std::string UserName;
  std::vector<TLiteWorker> Workers;  // Id, WorkerName, WorkerGender, WorkerPhotoName only
};

class TMessenger {
 public:
  TMessenger(TSessionDatabase database, int currentUserId) : db_(std::move(database)), me_(currentUserId) {}

  // Every user but the signed-in one, by UserName ascending (Id and UserName only).
  std::vector<TLiteUsersList> ReadOtherUsers() const;

  // The state of every user row (keyed by Id), with the unread counts inside the window: one read of the
  // users and one of the signed-in user's unread messages.
  std::unordered_map<int, TListedUserState> ReadUserStates(datetime::TDateTime databaseNow,
                                                          const TMessageWindow& window) const;

  // The messages between the signed-in user and `other` inside the window, newest first (rows of one time in
  // Id order).
  std::vector<TLiteMessages> ReadConversation(int other, const TMessageWindow& window) const;
  // Marks the messages seen by the signed-in user: ToMessageRead where it is the recipient, FromMessageRead
  // where it is the sender. Only rows whose marks change are written. The number of rows written.
  int MarkRead(const std::vector<TLiteMessages>& messages) const;

  // Stores `text` to `to` as SplitMessage's pieces, each a new row with `sentAt`, all in one transaction.
  // The number of rows stored (0 for an empty text).
  int Send(int to, std::string_view text, datetime::TDateTime sentAt) const;

  TUserCard ReadUserCard(int userId) const;
  // The worker's stored 64-pixel thumbnail (a BMP file), empty when there is none.
  std::string ReadPhoto64(int workerId) const;

 private:
  TSessionDatabase db_;
  int me_;
};
