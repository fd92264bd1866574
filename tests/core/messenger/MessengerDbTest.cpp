// The messenger's reads and writes on the PostgreSQL and MariaDB test servers, where the message window is
// compared in SQL on the database's own timestamps: bounds, order, marks, unread counts and a text of every kind
// of character stored in pieces and read back intact.
#include <gtest/gtest.h>

#include "core/entities/Entities.h"
#include "core/messenger/Messenger.h"
#include "tests/support/ServerOrgFixture.h"

namespace {

using datetime::EncodeDateTime;
using datetime::IncSecond;

// Each test starts with three users saved in the order Anna, Boris, Carl, their Ids kept in ids_,
// each last active 30 seconds before kDbNow.
class MessengerDb : public org_test::ServerOrgTest {
 protected:
  MessengerDb() : ServerOrgTest("kr_messenger_test") {}
  void SetUp() override {
    ServerOrgTest::SetUp();
    // When the base setup skipped the test or failed, no users are saved and ids_ stays empty.
    if (IsSkipped() || HasFatalFailure()) return;
    auto m = Manager();
    for (const char* name : {"Anna", "Boris", "Carl"}) {
      TLiteUsersList u;
      u.UserName = name;
      // Thirty seconds before kDbNow lies on the online edge: the test reads Boris as online at
      // kDbNow and offline one second later.
      u.ActionDateTime = IncSecond(kDbNow, -30);
      m.Save(u);
      ids_.push_back(u.Id);
    }
  }
  // A new messenger for each call, acting as the given user on the fixture's connection and
  // dialect.
  TMessenger As(int user) { return TMessenger(TSessionDatabase(c_, dialect_), user); }
  // The message is saved as already read by its sender, so only the recipient's read mark varies;
  // the new row's Id is returned.
  int Add(int from, int to, std::string text, datetime::TDateTime at) {
    TLiteMessages msg;
    msg.FromUserId = from;
    msg.ToUserId = to;
    msg.FromMessageRead = true;
    msg.MessageName = std::move(text);
    msg.ActionDateTime = at;
    auto m = Manager();
    m.Save(msg);
    return msg.Id;
  }

  const datetime::TDateTime kDbNow = EncodeDateTime(2026, 3, 8, 23, 0, 0);
  std::vector<int> ids_;
};

TEST_P(MessengerDb, WindowOrderMarksAndCountsInSql) {
  const int anna = ids_[0], boris = ids_[1], carl = ids_[2];
  // Rows are placed on both bounds and just past them: the SQL comparison must keep From and To
  // and drop a row a millisecond before From and one a second after To.
  const TMessageWindow window = MessageWindowOf(EncodeDateTime(2026, 3, 7, 10, 30));
  Add(boris, anna, "first", window.From);
  Add(boris, anna, "too old", datetime::IncMilliSecond(window.From, -1));
  Add(boris, anna, "last", window.To);
  Add(boris, anna, "too far", IncSecond(window.To, 1));
  const int a1 = Add(anna, boris, "same time 1", EncodeDateTime(2026, 3, 3, 12));
  const int a2 = Add(anna, boris, "same time 2", EncodeDateTime(2026, 3, 3, 12));
  Add(carl, anna, "from Carl", EncodeDateTime(2026, 3, 3, 12));

  auto states = As(anna).ReadUserStates(kDbNow, window);
  // Boris's in-window messages to Anna are "first" and "last", hence 2; Anna's own messages to
  // Boris do not count as unread for her.
  EXPECT_EQ(states[boris].Unread, 2);
  EXPECT_EQ(states[carl].Unread, 1);
  EXPECT_EQ(states[boris].Status, usOnline);
  EXPECT_EQ(states[boris].UserName, "Boris");
  EXPECT_EQ(As(anna).ReadUserStates(IncSecond(kDbNow, 1), window)[boris].Status, usOffline);

  const auto conversation = As(anna).ReadConversation(boris, window);
  std::vector<std::string> texts;
  for (const auto& m : conversation) texts.push_back(*m.MessageName);
  // Newest first; the two rows with equal times follow in Id order, which a1 < a2 confirms.
  EXPECT_EQ(texts, (std::vector<std::string>{"last", "same time 1", "same time 2", "first"}));
  EXPECT_LT(a1, a2);
  EXPECT_EQ(As(anna).MarkRead(conversation), 2) << "only the two unread rows to Anna change";
  EXPECT_EQ(As(anna).MarkRead(As(anna).ReadConversation(boris, window)), 0);
  EXPECT_EQ(As(anna).ReadUserStates(kDbNow, window)[boris].Unread, 0);
  EXPECT_EQ(As(anna).ReadUserStates(kDbNow, window)[carl].Unread, 1);
}

TEST_P(MessengerDb, ALongTextOfEveryKindOfCharacterComesBackWhole) {
  const int anna = ids_[0], boris = ids_[1];
  std::string text;
  while (Utf16Length(text) < 2400) text += "Привет <script>&\"' \xF0\x9F\x98\x80 ";
  text = std::string(997, 'a') + text;  // an emoji lands across unit 1000 somewhere
  // Every piece is at most 1000 UTF-16 units and Send writes one row per piece; joined in Id order
  // the rows must give the text back, the four-byte emoji included.
  const auto pieces = SplitMessage(text);
  ASSERT_GE(pieces.size(), 3u);
  EXPECT_EQ(As(anna).Send(boris, text, kDbNow), static_cast<int>(pieces.size()));
  auto m = Manager();
  std::string back;
  for (const auto& row : m.Find<TLiteMessages>().OrderBy("Id").List()) {
    EXPECT_EQ(row.ActionDateTime, kDbNow);
    EXPECT_LE(Utf16Length(*row.MessageName), 1000u);
    back += *row.MessageName;
  }
  EXPECT_EQ(back, text);
}

INSTANTIATE_TEST_SUITE_P(Servers, MessengerDb, testing::Values(db::Provider::PostgreSQL, db::Provider::MySQL),
                         [](const auto& info) { return db::ProviderName(info.param); });

}  // namespace
