// The chat view's lines for every kind of message, and the pieces a text is stored in.
#include <gtest/gtest.h>

#include "core/messenger/Messenger.h"
#include "pages/MessagesHtml.h"

namespace {

// This opening line starts the lines of every chat message.
const std::string Table = "<table width=\"100%\" border=\"0\" cellpadding=\"5\" cellspacing=\"0\">";

// The tests pass -1 as elementId for a message without a linked element, and a positive id (12 or
// 5) for one with a link.
TLiteMessages Message(std::string text, bool corporate, bool important, int elementId) {
  TLiteMessages m;
  m.MessageName = std::move(text);
  m.CorporateMessage = corporate;
  m.ImportantMessage = important;
  m.ElementId = elementId;
  return m;
}

// The 16 cases cover every combination of corporate, important, linked and own. Own messages get
// the highlighted background, and linked ones wrap the text in blue underline, followed by the
// link notice in red.
TEST(MessagesHtml, TextCellsByKindAndSender) {
  const struct {
    bool corporate, important, link, own;
    std::string cell;
  } cases[] = {
      {false, false, false, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\">T</td>"},
      {true, false, false, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><i>T</i></td>"},
      {false, true, false, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><b>T</b></td>"},
      {true, true, false, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><b><i>T</b></i></td>"},
      {false, false, true, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u>T"
                                 "</u></font><br><font color=\"red\">L</font></td>"},
      {true, false, true, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><i>T"
                                "</u></i></font><br><font color=\"red\">L</font></td>"},
      {false, true, true, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><b>T"
                                "</u></b></font><br><font color=\"red\">L</font></td>"},
      {true, true, true, true, "<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><b><i>T"
                               "</u></b></i></font><br><font color=\"red\">L</font></td>"},
      {false, false, false, false, "<td width=\"100%\" align=\"left\">T</td>"},
      {true, false, false, false, "<td width=\"100%\" align=\"left\"><i>T</i></td>"},
      {false, true, false, false, "<td width=\"100%\" align=\"left\"><b>T</b></td>"},
      {true, true, false, false, "<td width=\"100%\" align=\"left\"><b><i>T</i></b></td>"},
      {false, false, true, false, "<td width=\"100%\" align=\"left\"><font color=\"blue\"><u>T"
                                  "</u></font><br><font color=\"red\">L</font></td>"},
      {true, false, true, false, "<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><i>T"
                                 "</i></u></font><br><font color=\"red\">L</font></td>"},
      {false, true, true, false, "<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><b>T"
                                 "</b></u></font><br><font color=\"red\">L</font></td>"},
      {true, true, true, false, "<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><b><i>T"
                                "</i></b></u></font><br><font color=\"red\">L</font></td>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "corporate " << c.corporate << " important " << c.important << " link "
                                    << c.link << " own " << c.own);
    // The second argument gives the sender's view: whether the message is one's own, then the
    // sender's name, the formatted date and the link notice.
    const auto lines = ChatMessageLines(Message("T", c.corporate, c.important, c.link ? 12 : -1),
                                        {c.own, "N", "07.03.2026 10:30:00", "L"});
    const std::string sender = std::string(c.own ? "<td bgcolor=\"#dfe8f6\">" : "<td>") +
                               "<font size=\"1\"><b><nobr>N</nobr></b><br>07.03.2026 10:30:00</font></td>";
    // Own messages put the text cell before the sender cell; other people's put the sender first.
    const std::vector<std::string> expected =
        c.own ? std::vector<std::string>{Table, "<tr>", c.cell, sender, "</table>"}
              : std::vector<std::string>{Table, "<tr>", sender, c.cell, "</tr>", "</table>"};
    EXPECT_EQ(lines, expected);
  }
}

// The text, the name and the date are HTML-escaped. The link notice is inserted as it is, so its
// own markup (here <i>) survives.
TEST(MessagesHtml, EscapesTheTextTheNameAndTheDateButNotTheLinkNotice) {
  const auto lines = ChatMessageLines(Message("<b>x</b> & \"y\"", false, false, 5),
                                      {false, "<Eve>", "a<b", "<i>notice</i>"});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "<td><font size=\"1\"><b><nobr>&lt;Eve&gt;</nobr></b><br>a&lt;b</font></td>");
  EXPECT_EQ(lines[3], "<td width=\"100%\" align=\"left\"><font color=\"blue\"><u>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"
                      "</u></font><br><font color=\"red\"><i>notice</i></font></td>");
}

// A missing text produces no lines at all. An empty text still produces the five lines of an own
// message.
TEST(MessagesHtml, AMessageWithoutTextAddsNoLine) {
  TLiteMessages m;
  m.MessageName.reset();
  EXPECT_TRUE(ChatMessageLines(m, {true, "N", "d", "L"}).empty());
  EXPECT_EQ(ChatMessageLines(Message("", false, false, -1), {true, "N", "d", "L"}).size(), 5u);
}

// Lengths are counted in UTF-16 units, the unit the 1000 limit applies to.
std::vector<std::size_t> PieceLengths(const std::vector<std::string>& pieces) {
  std::vector<std::size_t> out;
  for (const auto& p : pieces) out.push_back(Utf16Length(p));
  return out;
}

// Each piece holds at most 1000 UTF-16 units. A surrogate pair is never split: with 999 letters,
// the emoji would need units 1000 and 1001, so the first piece stops at 999 and the rest is 2 + 1
// = 3. 501 emoji make 1002 units, which gives 1000 and 2.
TEST(Messenger, SplitsIntoPiecesOf1000Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string cyrillic = "\xD0\xAF";       // one unit, two bytes
  const struct {
    std::string name, text;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"empty", "", {}},
      {"999", std::string(999, 'a'), {999}},
      {"1000", std::string(1000, 'a'), {1000}},
      {"1001", std::string(1001, 'a'), {1000, 1}},
      {"2500", std::string(2500, 'a'), {1000, 1000, 500}},
      {"Cyrillic 2500", [&] { std::string s; for (int i = 0; i < 2500; ++i) s += cyrillic; return s; }(),
       {1000, 1000, 500}},
      {"emoji ends at unit 1000", std::string(998, 'a') + emoji + "b", {1000, 1}},
      {"emoji across unit 1000", std::string(999, 'a') + emoji + "b", {999, 3}},
      {"only emoji", [&] { std::string s; for (int i = 0; i < 501; ++i) s += emoji; return s; }(), {1000, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = SplitMessage(c.text);
    EXPECT_EQ(PieceLengths(pieces), c.pieces);
    std::string joined;
    for (const auto& p : pieces) joined += p;
    EXPECT_EQ(joined, c.text) << "nothing lost, nothing cut inside a character";
  }
}

// Seven bytes are not valid UTF-8 here. Each becomes one replacement character: two before the b
// and five after.
TEST(Messenger, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const std::string bad = std::string("a\xFF") + "\xC3" + "b" + "\xED\xA0\x80" + "\xE2\x82";
  const auto pieces = SplitMessage(bad);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// For 7 March 23:59:59 the window runs from 5 February 00:00 to 9 March 00:00, both ends included.
// One millisecond beyond either end falls outside.
TEST(Messenger, WindowAndOnlineRules) {
  using datetime::EncodeDateTime;
  const TMessageWindow w = MessageWindowOf(EncodeDateTime(2026, 3, 7, 23, 59, 59));
  EXPECT_EQ(w.From, EncodeDateTime(2026, 2, 5));
  EXPECT_EQ(w.To, EncodeDateTime(2026, 3, 9));
  EXPECT_TRUE(w.Contains(w.From));
  EXPECT_TRUE(w.Contains(w.To));
  EXPECT_FALSE(w.Contains(datetime::IncMilliSecond(w.To, 1)));
  EXPECT_FALSE(w.Contains(datetime::IncMilliSecond(w.From, -1)));

  const auto now = EncodeDateTime(2026, 3, 7, 10, 0, 0);
  // The row is last action in seconds and milliseconds ago, then status, then the expected state.
  // Up to 30.999 s is online and 31 s is offline. Status 1 shows as busy only while online. A
  // future time counts as online, and so does status 2.
  const struct { int secondsAgo, ms, status; TUserStatus expected; } cases[] = {
      {30, 0, 0, usOnline}, {30, 999, 0, usOnline}, {31, 0, 0, usOffline}, {0, 0, 1, usBusy},
      {31, 0, 1, usOffline}, {-20, 0, 0, usOnline}, {0, 0, 2, usOnline}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsAgo);
    TLiteUsersList u;
    u.UserOnlineStatus = c.status;
    u.ActionDateTime = datetime::IncMilliSecond(datetime::IncSecond(now, -c.secondsAgo), -c.ms);
    EXPECT_EQ(UserStatusOf(u, now), c.expected);
  }
}

}  // namespace
