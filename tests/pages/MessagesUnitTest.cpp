// The messenger through the test driver: two signed-in sessions on one SQLite database, clocks frozen.
#include "MessengerFixture.h"
#include "core/messenger/Messenger.h"

namespace messenger_test {
namespace {

using datetime::IncDay;
using datetime::IncSecond;

// Repeat concatenates n copies of s; n ≤ 0 gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The texts of a user's messages in the order they were stored.
std::vector<std::string> TextsFrom(Portal& p, int from) {
  std::vector<std::string> out;
  for (const auto& m : p.Messages())
    if (m.FromUserId == from) out.push_back(m.MessageName.value_or("<null>"));
  return out;
}

// The extra argument of AddUser is the user's last action time, and an optional third one is the
// status. The node images the test checks are 0 for offline, 1 for online and 2 for busy. Nodes
// are sorted by name.
TEST(MessagesUnit, ListsTheOtherUsersByNameWithTheirOnlineState) {
  Portal p;
  const User anna = p.AddUser("Anna", kDatabaseNow);
  const User at30 = p.AddUser("Dora", IncSecond(kDatabaseNow, -30));
  const User at31 = p.AddUser("Carl", IncSecond(kDatabaseNow, -31));
  const User busy = p.AddUser("Bert", IncSecond(kDatabaseNow, -5), 1);
  const User busyGone = p.AddUser("Emil", IncSecond(kDatabaseNow, -31), 1);
  auto& t = p.SignIn(anna);
  auto& page = OpenMessenger(t);

  ASSERT_EQ(page.UsersList.Items.Count(), 4) << "the signed-in user is not listed";
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) names.push_back(page.UsersList.Items[i]->Text());
  EXPECT_EQ(names, (std::vector<std::string>{"Bert", "Carl", "Dora", "Emil"}));
  EXPECT_EQ(NodeImage(page, at30.Id), 1) << "30 seconds: online";
  EXPECT_EQ(NodeImage(page, at31.Id), 0) << "31 seconds: offline";
  EXPECT_EQ(NodeImage(page, busy.Id), 2) << "online with status 1: busy";
  EXPECT_EQ(NodeImage(page, busyGone.Id), 0) << "offline with status 1: offline";
  // Until a user is chosen, the card stays hidden and Send stays disabled.
  EXPECT_EQ(page.UserPanel.Visible(), false);
  EXPECT_EQ(page.Button_Send.Enabled(), false);
  EXPECT_TRUE(page.PassiveChatTimer.Enabled() && page.ActiveChatTimer.Enabled());
  EXPECT_EQ(page.PassiveChatTimer.Interval(), 5000);

  // The next refresh, one second later by the database's clock; a removed user stays listed, offline.
  p.DatabaseClock->Set(IncSecond(kDatabaseNow, 1));
  {
    auto m = p.Manager();
    m.Remove(*m.Find<TLiteUsersList>(busy.Id));
  }
  const User late = p.AddUser("Aaron", kDatabaseNow);
  t.Tick(page.PassiveChatTimer);
  EXPECT_EQ(NodeImage(page, at30.Id), 0);
  EXPECT_EQ(NodeImage(page, busy.Id), 0);
  EXPECT_EQ(NodeOf(page, late.Id), -1) << "the list is read once per opening";

  t.CloseBox(page);
  // A new opening reads the list again, so Aaron now appears and sorts first.
  auto& again = OpenMessenger(t);
  EXPECT_EQ(again.UsersList.Items[0]->Text(), "Aaron");
}

// Carl's count of 4 is made up of the two bounds, the null-text message, and Anna's own message
// that this side has not yet seen. Messages outside the window and read ones do not count, and
// neither does Dora's message to Carl.
TEST(MessagesUnit, CountsUnreadMessagesInsideTheWindowOfTheLocalDate) {
  Portal p;
  const User anna = p.AddUser("Anna"), carl = p.AddUser("Carl"), dora = p.AddUser("Dora");
  // The window of 7 March (local): 5 February 00:00 to 9 March 00:00, both included.
  const TDateTime from = EncodeDateTime(2026, 2, 5), to = EncodeDateTime(2026, 3, 9);
  p.AddMessage(carl.Id, anna.Id, "first day", from);
  p.AddMessage(carl.Id, anna.Id, "last moment", to);
  p.AddMessage(carl.Id, anna.Id, "too old", IncSecond(from, -1));
  p.AddMessage(carl.Id, anna.Id, "too far ahead", IncSecond(to, 1));
  p.AddMessage(carl.Id, anna.Id, std::nullopt, EncodeDateTime(2026, 3, 1, 12));  // counts, never shown
  p.AddMessage(carl.Id, anna.Id, "already read", EncodeDateTime(2026, 3, 1, 13), true);
  // Anna's own message sent from elsewhere and not seen here yet; one to Dora she has seen.
  p.AddMessage(anna.Id, carl.Id, "from the desktop", EncodeDateTime(2026, 3, 2), false, false);
  p.AddMessage(anna.Id, dora.Id, "seen", EncodeDateTime(2026, 3, 2), false, true);
  p.AddMessage(dora.Id, carl.Id, "not Anna's", EncodeDateTime(2026, 3, 2));

  auto& t = p.SignIn(anna);
  auto& page = OpenMessenger(t);
  EXPECT_EQ(NodeText(page, carl.Id), "Carl [4]");
  EXPECT_EQ(NodeText(page, dora.Id), "Dora");

  // Opening the conversation shows the window's messages newest first and marks them; the node of the
  // selected user shows no count.
  t.ClickNode(page.UsersList, NodeOf(page, carl.Id));
  const std::string html = page.HistoryList.HTML();
  const auto last = html.find("last moment"), desktop = html.find("from the desktop"),
             first = html.find("first day");
  ASSERT_NE(last, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(last, desktop);
  EXPECT_LT(desktop, first);
  EXPECT_EQ(html.find("too old"), std::string::npos);
  EXPECT_EQ(html.find("too far ahead"), std::string::npos);
  EXPECT_EQ(html.find("<null>"), std::string::npos);
  EXPECT_TRUE(page.Button_Send.Enabled());
  EXPECT_TRUE(page.PanelLeft.Collapsed());
  t.Tick(page.PassiveChatTimer);
  EXPECT_EQ(NodeText(page, carl.Id), "Carl");

  // Only rows inside the window are marked. Rows of other users stay untouched even when they
  // involve Carl.
  for (const auto& m : p.Messages()) {
    SCOPED_TRACE(m.MessageName.value_or("<null>"));
    const bool inWindow = m.MessageName != "too old" && m.MessageName != "too far ahead";
    if (m.ToUserId == anna.Id) {
      EXPECT_EQ(m.ToMessageRead, inWindow);
    }
    if (m.FromUserId == anna.Id) {
      EXPECT_TRUE(m.FromMessageRead);
    }
    if (m.FromUserId == dora.Id) {
      EXPECT_FALSE(m.ToMessageRead) << "another user's row is not touched";
    }
  }

  // A message that comes while Carl is selected: no count on his node; it shows once another user is chosen.
  p.AddMessage(carl.Id, anna.Id, "while open", EncodeDateTime(2026, 3, 7, 10));
  t.Tick(page.PassiveChatTimer);
  EXPECT_EQ(NodeText(page, carl.Id), "Carl");
  t.ClickNode(page.UsersList, NodeOf(page, dora.Id));
  t.Tick(page.PassiveChatTimer);
  EXPECT_EQ(NodeText(page, carl.Id), "Carl [1]");
  EXPECT_EQ(NodeText(page, dora.Id), "Dora");
}

TEST(MessagesUnit, TwoSessionsExchangeALongMessageInPieces) {
  Portal p;
  const User anna = p.AddUser("Anna", kDatabaseNow), boris = p.AddUser("Boris", kDatabaseNow);
  auto& a = p.SignIn(anna);
  auto& b = p.SignIn(boris);
  auto& pa = OpenMessenger(a);
  auto& pb = OpenMessenger(b);
  EXPECT_EQ(NodeImage(pa, boris.Id), 1);

  // 2,500 characters, Cyrillic among them, sent with Enter: three rows of 1000, 1000 and 500 with one time.
  const std::string text = Repeat("Привет, мир! ", 192) + "Конец";  // 13 * 192 + 5 = 2501 - 1
  ASSERT_EQ(Utf16Length(text), 2501u);
  // Each Cyrillic letter takes two bytes in UTF-8, so removing two bytes removes exactly one
  // letter.
  const std::string sent = text.substr(0, text.size() - 2);  // drop one Cyrillic letter: 2500 characters
  ASSERT_EQ(Utf16Length(sent), 2500u);
  a.ClickNode(pa.UsersList, NodeOf(pa, boris.Id));
  // Typing a trailing newline and releasing Enter sends the text. The newline is not stored,
  // because the joined pieces equal the text without it.
  a.Type(pa.UserMessage, sent + "\n");
  a.KeyUp(pa.UserMessage, 13);
  EXPECT_EQ(pa.UserMessage.Text(), "");
  const auto rows = p.Messages();
  ASSERT_EQ(rows.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Utf16Length(*rows[i].MessageName), i < 2 ? 1000u : 500u);
    // All the pieces of one send carry the same database time.
    EXPECT_EQ(rows[i].ActionDateTime, kDatabaseNow) << "the database's time";
    EXPECT_EQ(rows[i].FromUserId, anna.Id);
    EXPECT_EQ(rows[i].ToUserId, boris.Id);
    EXPECT_TRUE(rows[i].FromMessageRead) << "the sender's view has shown it";
    EXPECT_FALSE(rows[i].ToMessageRead);
    EXPECT_EQ(rows[i].ElementId, -1);
    EXPECT_EQ(rows[i].ElementType, -1);
    joined += *rows[i].MessageName;
  }
  EXPECT_EQ(joined, sent);

  // Boris's list counts the three pieces until he opens the conversation, which shows them in order.
  b.Tick(pb.PassiveChatTimer);
  EXPECT_EQ(NodeText(pb, anna.Id), "Anna [3]");
  b.ClickNode(pb.UsersList, NodeOf(pb, anna.Id));
  const std::string html = pb.HistoryList.HTML();
  // Each piece is searched for from where the previous one was found, which proves that the pieces
  // are shown in the order stored.
  std::size_t at = 0;
  for (const auto& r : rows) {
    const auto found = html.find(*r.MessageName, at);
    ASSERT_NE(found, std::string::npos);
    at = found;
  }
  // The sender line shows the rows' database time, formatted as day, month, year and seconds.
  EXPECT_NE(html.find("<b><nobr>Anna</nobr></b><br>08.03.2026 23:00:00</font></td>"), std::string::npos);
  for (const auto& r : p.Messages()) EXPECT_TRUE(r.ToMessageRead);

  // Exactly 1000 characters: one row; an empty text: none, the memo still emptied.
  a.Type(pa.UserMessage, std::string(1000, 'x'));
  a.Click(pa.Button_Send);
  EXPECT_EQ(p.Messages().size(), 4u);
  a.Type(pa.UserMessage, "");
  a.Click(pa.Button_Send);
  EXPECT_EQ(p.Messages().size(), 4u);
  // Ctrl+Enter does not send.
  a.Type(pa.UserMessage, "wait");
  // Enter with Ctrl held leaves the text in the memo and stores nothing.
  a.KeyUp(pa.UserMessage, 13, {.Ctrl = true});
  EXPECT_EQ(p.Messages().size(), 4u);
  EXPECT_EQ(pa.UserMessage.Text(), "wait");
}

TEST(MessagesUnit, AnEmojiAtAPieceBoundaryArrivesWhole) {
  Portal p;
  const User anna = p.AddUser("Anna"), boris = p.AddUser("Boris");
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);
  a.ClickNode(pa.UsersList, NodeOf(pa, boris.Id));
  // The emoji would take units 1000 and 1001: the first piece ends one unit short.
  const std::string text = std::string(999, 'a') + "\xF0\x9F\x98\x80" + "b";
  a.Type(pa.UserMessage, text);
  a.Click(pa.Button_Send);
  // The first piece ends at 999 units, so the emoji stays whole at the start of the second piece.
  EXPECT_EQ(TextsFrom(p, anna.Id), (std::vector<std::string>{std::string(999, 'a'), "\xF0\x9F\x98\x80" "b"}));

  auto& b = p.SignIn(boris);
  auto& pb = OpenMessenger(b);
  b.ClickNode(pb.UsersList, NodeOf(pb, anna.Id));
  EXPECT_NE(pb.HistoryList.HTML().find("\xF0\x9F\x98\x80" "b</td>"), std::string::npos);
}

TEST(MessagesUnit, WhatUsersTypedShowsAsText) {
  Portal p;
  const User anna = p.AddUser("Anna"), eve = p.AddUser("<Eve & \"Co\">");
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);
  a.ClickNode(pa.UsersList, NodeOf(pa, eve.Id));
  // The typed text is stored as typed; escaping happens only when the HTML view is built.
  const std::string typed = "<script>alert(1)</script> <b>bold?</b> & \"q\"";
  a.Type(pa.UserMessage, typed);
  a.Click(pa.Button_Send);
  EXPECT_EQ(TextsFrom(p, anna.Id), std::vector<std::string>{typed}) << "stored as typed";

  // A message from the other side arrives through the active chat timer, so escaping is checked
  // for received text as well as sent text.
  p.AddMessage(eve.Id, anna.Id, "<img src=x onerror=alert(2)>", EncodeDateTime(2026, 3, 7, 9));
  a.Tick(pa.ActiveChatTimer);
  const std::string html = pa.HistoryList.HTML();
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>bold"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<Eve"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &lt;b&gt;bold?&lt;/b&gt; &amp; &quot;q&quot;"),
            std::string::npos);
  EXPECT_NE(html.find("<nobr>&lt;Eve &amp; &quot;Co&quot;&gt;</nobr>"), std::string::npos);
  // The page's document escapes the node texts too.
  EXPECT_EQ(a.Document().find("<Eve &"), std::string::npos);
}

// Enter with no user chosen shows one dialog, stores nothing and leaves the history empty.
TEST(MessagesUnit, SendingWithoutAChosenUserStoresNothing) {
  Portal p;
  const User anna = p.AddUser("Anna");
  p.AddUser("Boris");
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);
  a.Type(pa.UserMessage, "hello");
  a.KeyUp(pa.UserMessage, 13);
  ASSERT_EQ(a.Dialogs().size(), 1u);
  EXPECT_EQ(a.Dialogs().front().Text, ModuleOf(a).Lng_ChooseUser);
  EXPECT_TRUE(p.Messages().empty());
  EXPECT_EQ(pa.HistoryList.HTML(), "");
}

// The message is stored; reading the conversation again fails (the database went away meanwhile): the user is
// told that the history could not be shown, not that the message failed, and a resend is not needed.
TEST(MessagesUnit, AHistoryThatCannotBeReadAfterASendDoesNotFailTheSend) {
  Portal p;
  const User anna = p.AddUser("Anna", kDatabaseNow), boris = p.AddUser("Boris", kDatabaseNow);
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);
  a.ClickNode(pa.UsersList, NodeOf(pa, boris.Id));
  // Renaming the users table makes the history read fail while the message insert still succeeds.
  // The table is renamed back before the checks that follow.
  p.db.Execute("ALTER TABLE LITE_USERS_LIST RENAME TO LITE_USERS_GONE");
  a.Type(pa.UserMessage, "hello");
  a.Click(pa.Button_Send);
  p.db.Execute("ALTER TABLE LITE_USERS_GONE RENAME TO LITE_USERS_LIST");
  ASSERT_EQ(p.Messages().size(), 1u);
  EXPECT_EQ(pa.UserMessage.Text(), "");
  ASSERT_EQ(a.Dialogs().size(), 1u);
  EXPECT_EQ(a.Dialogs().front().Text, ModuleOf(a).Lng_HistoryNotShown);
}

// The three users cover the card's cases. Boris has a worker with a photo and a post, Carl has a
// worker with neither, and Dora has no worker at all.
TEST(MessagesUnit, TheCardShowsTheWorkerOfTheChosenUser) {
  Portal p;
  const User anna = p.AddUser("Anna"), boris = p.AddUser("Boris"), carl = p.AddUser("Carl"),
             dora = p.AddUser("Dora");
  const std::string photo = SquareBmp(0, 200, 0);
  int photoWorker = 0;
  {
    auto m = p.Manager();
    TLiteOrgTree post{0, -1, 0, "Chief accountant", 0, -1, -1, 0};
    m.Save(post);
    TLiteStaff staff;
    staff.StaffName = "Staff 1";
    staff.OrgElementId = post.Id;
    m.Save(staff);
    TLiteWorker w;
    w.WorkerName = "Boris Orlov";
    w.WorkerGender = 1;
    w.WorkerUserId = boris.Id;
    w.WorkerPhotoName = std::string("boris.jpg");
    w.WorkerPhotoData64 = orm::TBlob{photo};
    m.Save(w);
    photoWorker = w.Id;
    TLiteWorkerStaff held{0, w.Id, staff.Id, 0, 0, std::nullopt};
    m.Save(held);
    TLiteWorker c;
    c.WorkerName = "Carla Stone";
    c.WorkerGender = 2;
    c.WorkerUserId = carl.Id;
    m.Save(c);
  }
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);

  a.ClickNode(pa.UsersList, NodeOf(pa, boris.Id));
  EXPECT_TRUE(pa.UserPanel.Visible());
  EXPECT_EQ(pa.Text_UserName.Caption(), "Boris");
  EXPECT_EQ(pa.Text_WorkerName.Caption(), "Boris Orlov");
  EXPECT_EQ(pa.Text_PostName.Caption(), "Chief accountant");
  // The photo cache file in temp is named from the worker's id with the suffix "-64.bmp".
  const fs::path cache = p.Root() / "temp" / (std::to_string(photoWorker) + "-64.bmp");
  EXPECT_TRUE(fs::exists(cache)) << "the photo cache is written when missing";
  EXPECT_EQ(PictureOf(a, pa.UserImage), photo);

  // Choosing a user collapses the left panel, so it is expanded again before the next click.
  pa.PanelLeft.SetCollapsed(false);
  a.ClickNode(pa.UsersList, NodeOf(pa, carl.Id));
  EXPECT_EQ(pa.Text_WorkerName.Caption(), "Carla Stone");
  EXPECT_EQ(pa.Text_PostName.Caption(), "");
  // Gender 2 with no photo gives the "Female" default picture. A user with no worker gets the "NA"
  // default, and the card shows the link texts instead.
  EXPECT_EQ(PictureOf(a, pa.UserImage), p.DefaultPhotos["Female"]);

  a.ClickNode(pa.UsersList, NodeOf(pa, dora.Id));
  const TUniMainModule& m = ModuleOf(a);
  EXPECT_EQ(pa.Text_WorkerName.Caption(), m.Lng_UserWorkerLink);
  EXPECT_EQ(pa.Text_PostName.Caption(), m.Lng_UserPostLink);
  EXPECT_EQ(PictureOf(a, pa.UserImage), p.DefaultPhotos["NA"]);
}

TEST(MessagesUnit, ARefreshOfTwoHundredUsersReadsInBatches) {
  Portal p;
  const User anna = p.AddUser("Anna", kDatabaseNow);
  {
    // One transaction around the 200 inserts keeps the setup short.
    db::Transaction tx(p.db);
    for (int i = 0; i < 200; ++i) {
      const User u = p.AddUser("User " + std::to_string(1000 + i), IncSecond(kDatabaseNow, -i));
      p.AddMessage(u.Id, anna.Id, "hello " + std::to_string(i), EncodeDateTime(2026, 3, 6, 12));
    }
    tx.Commit();
  }
  auto& a = p.SignIn(anna);
  auto& pa = OpenMessenger(a);
  a.ClickNode(pa.UsersList, 0);
  // The counter counts statements on the session's connection from here on. Each tick must cost a
  // fixed number of statements, whatever the number of users.
  db::StatementCounter count(ModuleOf(a).UniConnection);
  a.Tick(pa.PassiveChatTimer);
  const long long passive = count.Count();
  EXPECT_EQ(passive, 2) << "one read of the users and one of the unread messages";
  // Node 0 (User 1000) is selected and shows no count, so the next node carries the first visible
  // count.
  EXPECT_EQ(NodeText(pa, pa.UsersList.Items[1]->SelectedIndex()), "User 1001 [1]");
  a.Tick(pa.ActiveChatTimer);
  // The selected conversation is already marked read, so the active tick reads twice and writes
  // nothing.
  EXPECT_EQ(count.Count() - passive, 2) << "the conversation and the name; no write when nothing changes";
}

}  // namespace
}  // namespace messenger_test
