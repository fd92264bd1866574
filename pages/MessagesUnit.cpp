/*
 * Runs the messages window: a list of the other users with status icons and unread counts, the
 * conversation with the selected user, a card of that user's linked worker, and a field to send
 * from. Database access goes through a TMessenger built for each call for the signed-in user. Two
 * five-second timers refresh the list's states and the open conversation; they are switched on
 * when the form is created and off when it closes. Each list node's selected index carries the
 * user id that reads and sends use.
 */
#include "pages/MessagesUnit.h"

#include <Poco/Logger.h>

#include <filesystem>

#include "core/messenger/Messenger.h"
#include "core/session/MainModule.h"
#include "core/texts/TextNumbers.h"
#include "pages/MessagesHtml.h"
#include "pages/WorkerPhotos.h"
#include "platform/datetime/Format.h"

namespace fs = std::filesystem;

namespace {

// A 16 px circle in the given fill and ring colours, as SVG markup for the image list.
std::string StatusIcon(const char* fill, const char* ring) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                     "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"") +
         fill + "\" stroke=\"" + ring + "\" stroke-width=\"1.5\"/></svg>";
}

// A paper plane.
constexpr const char* SendIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">"
    "<path d=\"M3 15.5 29 4 22.5 28 15 19.5z\" fill=\"#3d7cc9\"/>"
    "<path d=\"M15 19.5 29 4 12 17.5 13 26z\" fill=\"#1f5aa6\"/></svg>";

fs::path DefaultPhoto(const TUniMainModule& m, std::string_view kind) {
  return DefaultPhotoPath(m.StartPath, kind, 64);
}

// A new messenger on each call, bound to the session's database and the signed-in user id.
TMessenger MessengerOf(TUniMainModule& m) { return TMessenger(m.Database(), m.CurrentUserId); }

}  // namespace

TMessagesForm& MessagesForm() { return SessionForm<TMessagesForm>(); }

TMessagesForm::TMessagesForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this] { UniFormClose(); };
  UsersList.OnClick = [this] { UsersListClick(); };
  PassiveChatTimer.OnTimer = [this] { PassiveChatTimerTimer(); };
  ActiveChatTimer.OnTimer = [this] { ActiveChatTimerTimer(); };
  Button_Send.OnClick = [this] { Button_SendClick(); };
  UserMessage.OnKeyUp = [this](int key, web::TShiftState shift) { UserMessageKeyUp(key, shift); };

  SetWidth(760);
  SetHeight(560);
  // Added in this order, so positions 0, 1 and 2 are the image indexes the users list can show.
  ImageList_Statuses.Add(StatusIcon("#b4b4b4", "#8c8c8c"));
  ImageList_Statuses.Add(StatusIcon("#3cc13c", "#259125"));
  ImageList_Statuses.Add(StatusIcon("#ff9f1a", "#d97b00"));

  PanelLeft.SetAlign(web::alLeft);
  PanelLeft.SetWidth(170);
  PanelLeft.SetCollapsible(true);
  UsersList.SetAlign(web::alClient);
  UsersList.SetImages(&ImageList_Statuses);
  PanelRight.SetAlign(web::alClient);
  Panel_Message.SetAlign(web::alTop);
  Panel_Message.SetHeight(50);
  UserMessage.SetAlign(web::alClient);
  Button_Send.SetAlign(web::alRight);
  Button_Send.SetWidth(48);
  Button_Send.SetPicture(SendIcon);
  UserPanel.SetAlign(web::alBottom);
  UserPanel.SetHeight(68);
  UserPanel.SetColor(web::clWhite);
  UserImage.SetAlign(web::alLeft);
  UserImage.SetWidth(64);
  UserImage.SetHeight(64);
  Panel_UserTexts.SetAlign(web::alClient);
  Text_UserName.SetFont(web::TUniFont{.Bold = true});
  for (web::TUniLabel* l : {&Text_UserName, &Text_WorkerName, &Text_PostName}) l->SetAlign(web::alTop);
  HistoryList.SetAlign(web::alClient);
  // Both timers stay off until UniFormCreate, so nothing polls before the form has its texts and
  // state.
  for (web::TUniTimer* t : {&ActiveChatTimer, &PassiveChatTimer}) {
    t->SetInterval(5000);
    t->SetEnabled(false);
  }
}

void TMessagesForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Messages);
  PanelLeft.SetTitle(m.Lng_Users);
  Button_Send.SetHint(m.Lng_Send);
  Text_UserName.SetCaption(m.Lng_User);
  Text_WorkerName.SetCaption(m.Lng_UserWorkerLink);
  Text_PostName.SetCaption(m.Lng_UserPostLink);
  CurrentUsersListNames.clear();
  CurrentUsersListIDs.clear();
  HistoryList.Lines.Clear();
  UsersList.Items.Clear();
  UserMessage.SetText("");
  UserPanel.SetVisible(false);
  Button_Send.SetEnabled(false);
  // With the list empty, this disables Send and empties the conversation view.
  UsersListClick();
  ActiveChatTimer.SetEnabled(true);
  PassiveChatTimer.SetEnabled(true);
}

void TMessagesForm::UniFormShow() { ReadUsersList(); }

void TMessagesForm::UniFormClose() {
  CurrentUsersListNames.clear();
  CurrentUsersListIDs.clear();
  ActiveChatTimer.SetEnabled(false);
  PassiveChatTimer.SetEnabled(false);
}

void TMessagesForm::ReadUsersList() {
  TUniMainModule& m = CurrentMainModule();
  // Users are read from the database only while the cache is empty; later calls rebuild the nodes
  // from the cache. Ids are cached as text and parsed back, giving -1 if one cannot be parsed.
  if (CurrentUsersListNames.empty()) {
    for (const TLiteUsersList& u : MessengerOf(m).ReadOtherUsers()) {
      CurrentUsersListNames.push_back(u.UserName);
      CurrentUsersListIDs.push_back(std::to_string(u.Id));
    }
  }
  UsersList.Items.Clear();
  for (std::size_t i = 0; i < CurrentUsersListNames.size(); ++i) {
    web::TUniTreeNode* node = UsersList.Items.Add(nullptr, CurrentUsersListNames[i]);
    // Every node starts offline; the passive refresh just below sets the real states without
    // waiting for the first timer tick.
    node->SetImageIndex(usOffline);
    node->SetSelectedIndex(StrToIntDef(CurrentUsersListIDs[i], -1));
  }
  LoadPassiveChatHistory();
  UserPanel.SetVisible(false);
}

void TMessagesForm::UsersListClick() {
  UserPanel.SetVisible(false);
  if (!UsersList.Selected()) {
    Button_Send.SetEnabled(false);
  } else {
    Button_Send.SetEnabled(true);
    LoadUserPanel();
    PanelLeft.SetCollapsed(true);
  }
  LoadFullChatHistory();
}

void TMessagesForm::PassiveChatTimerTimer() { LoadPassiveChatHistory(); }

void TMessagesForm::ActiveChatTimerTimer() { LoadFullChatHistory(); }

// Sets each node's icon and unread count from one read of all users' states, keyed by the id in
// the node's selected index; a user with no entry gets a default-constructed state.
void TMessagesForm::LoadPassiveChatHistory() {
  TUniMainModule& m = CurrentMainModule();
  if (UsersList.Items.Count() == 0) return;
  const auto states = MessengerOf(m).ReadUserStates(m.GetCurrentDateTime(), MessageWindowOf(m.MachineClock().Now()));
  const web::TUniTreeNode* selected = UsersList.Selected();
  for (int i = 0; i < UsersList.Items.Count(); ++i) {
    web::TUniTreeNode* node = UsersList.Items[i];
    const auto it = states.find(node->SelectedIndex());
    const TListedUserState none;
    const TListedUserState& s = it == states.end() ? none : it->second;
    node->SetImageIndex(s.Exists ? s.Status : usOffline);
    // The name comes from the cache, not from the node, because the node text may already carry a
    // count: reading "Support [3]" back would give "Support [3] [2]". Nodes beyond the cache fall
    // back to their own text.
    const std::string& listed = static_cast<std::size_t>(i) < CurrentUsersListNames.size()
                                    ? CurrentUsersListNames[static_cast<std::size_t>(i)]
                                    : node->Text();
    // The open conversation's node shows the state's user name with no count; other nodes show the
    // count only when it is above zero.
    if (node == selected)
      node->SetText(s.UserName);
    else if (s.Unread > 0)
      node->SetText(listed + " [" + std::to_string(s.Unread) + "]");
    else
      node->SetText(listed);
  }
}

// Rebuilds the selected user's conversation within the message window, then marks those messages
// read; with no user selected the view is emptied.
void TMessagesForm::LoadFullChatHistory() {
  TUniMainModule& m = CurrentMainModule();
  std::vector<std::string> lines;
  if (const web::TUniTreeNode* node = UsersList.Selected()) {
    const int other = node->SelectedIndex();
    const TMessenger messenger = MessengerOf(m);
    const auto messages = messenger.ReadConversation(other, MessageWindowOf(m.MachineClock().Now()));
    const std::string otherName = m.GetUserNameByID(other);
    for (const TLiteMessages& msg : messages) {
      // Own messages are signed with the current user's name, the others with the name looked up
      // once for this conversation.
      const bool own = msg.FromUserId == m.CurrentUserId;
      TChatMessageParts parts{own, own ? m.CurrentUserName : otherName,
                              datetime::FormatDateTime(msg.ActionDateTime, m.FormatSettings), m.Lng_LinkRestriction};
      for (std::string& line : ChatMessageLines(msg, parts)) lines.push_back(std::move(line));
    }
    messenger.MarkRead(messages);
  }
  // Rebuilt whole at every refresh; sent to the browser only when it differs, so a reader scrolling back
  // through the conversation keeps the place.
  if (lines != HistoryList.Lines.Lines()) HistoryList.Lines.Assign(std::move(lines));
}

void TMessagesForm::LoadUserPanel() {
  TUniMainModule& m = CurrentMainModule();
  const web::TUniTreeNode* node = UsersList.Selected();
  if (!node) return;
  const int other = node->SelectedIndex();
  UserPanel.SetVisible(true);
  // The NA picture shows first. Each linked worker in turn overwrites the name, post and picture,
  // so with several workers the last one's values stay.
  ShowPicture(UserImage, DefaultPhoto(m, "NA"));
  const TMessenger messenger = MessengerOf(m);
  const TUserCard card = messenger.ReadUserCard(other);
  Text_UserName.SetCaption(card.UserName);
  Text_WorkerName.SetCaption(m.Lng_UserWorkerLink);
  // Captions are reset to their labels, which remain when the user has no linked worker.
  Text_PostName.SetCaption(m.Lng_UserPostLink);
  const fs::path temp(m.TempPath);
  for (const TLiteWorker& w : card.Workers) {
    Text_WorkerName.SetCaption(w.WorkerName);
    Text_PostName.SetCaption(m.GetWorkerFirtsPostName(w.Id));
    if (w.WorkerGender == 1) ShowPicture(UserImage, DefaultPhoto(m, "Male"));
    if (w.WorkerGender == 2) ShowPicture(UserImage, DefaultPhoto(m, "Female"));
    // Gender 1 and 2 choose the male and female default pictures. A worker with a photo name then
    // gets the 64 px photo through ShowCachedPhoto under the temp path, with the messenger's photo
    // read passed as its loader.
    if (!w.WorkerPhotoName || w.WorkerPhotoName->empty()) continue;
    ShowCachedPhoto(UserImage, temp, w.Id, 64, [&] { return messenger.ReadPhoto64(w.Id); });
  }
}

void TMessagesForm::Button_SendClick() {
  TUniMainModule& m = CurrentMainModule();
  // One timestamp for all pieces of a message: a conversation sorted by time must not split them apart.
  const datetime::TDateTime sentAt = m.GetCurrentDateTime();
  if (const web::TUniTreeNode* node = UsersList.Selected()) {
    // Send runs before the field is cleared, so if it throws, the typed text stays for another
    // try.
    MessengerOf(m).Send(node->SelectedIndex(), UserMessage.Text(), sentAt);
    UserMessage.SetText("");
    // The message is stored: a failing read of the conversation after it must not look like a failed send
    // (which a user would answer by sending it again).
    try {
      LoadFullChatHistory();
    } catch (const std::exception& e) {
      Poco::Logger::get("web").error(std::string("the conversation could not be read after a send: ") + e.what());
      GetSession().ShowMessage(m.Lng_HistoryNotShown);
    }
    return;
  }
  GetSession().ShowMessage(m.Lng_ChooseUser);
  LoadFullChatHistory();
}

void TMessagesForm::UserMessageKeyUp(int Key, web::TShiftState Shift) {
  // Ctrl+Enter is left alone so its line break stays in the message; plain Enter (13) sends.
  if (Key != 13 || Shift.Ctrl) return;
  // The Enter that sends has already put its line break into the memo; it is not part of the message.
  std::string text = UserMessage.Text();
  // Only one trailing line break is removed: "ok" followed by a line break becomes "ok".
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    UserMessage.SetText(text);
  }
  Button_SendClick();
}
