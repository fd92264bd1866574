#pragma once
// The messenger: the other portal users with their online state and unread counts on the left; the
// conversation with the chosen user, the message memo and the user's worker card on the right. Two 5-second
// refreshes keep the list and the conversation current while the page is open.
#include <string>
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/TreeView.h"

class TMessagesForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MessagesForm";
  TMessagesForm();

  web::TUniImageList ImageList_Statuses{this, "ImageList_Statuses"};  // grey offline, green online, orange busy
  web::TUniPanel PanelLeft{this, "PanelLeft"};
  web::TUniTreeView UsersList{&PanelLeft, "UsersList"};
  web::TUniPanel PanelRight{this, "PanelRight"};
  web::TUniPanel Panel_Message{&PanelRight, "Panel_Message"};
  web::TUniMemo UserMessage{&Panel_Message, "UserMessage"};
  web::TUniButton Button_Send{&Panel_Message, "Button_Send"};
  web::TUniPanel UserPanel{&PanelRight, "UserPanel"};
  web::TUniImage UserImage{&UserPanel, "UserImage"};
  web::TUniPanel Panel_UserTexts{&UserPanel, "Panel_UserTexts"};
  web::TUniLabel Text_UserName{&Panel_UserTexts, "Text_UserName"};
  web::TUniLabel Text_WorkerName{&Panel_UserTexts, "Text_WorkerName"};
  web::TUniLabel Text_PostName{&Panel_UserTexts, "Text_PostName"};
  web::TUniHTMLFrame HistoryList{&PanelRight, "HistoryList"};
  web::TUniTimer ActiveChatTimer{this, "ActiveChatTimer"};
  web::TUniTimer PassiveChatTimer{this, "PassiveChatTimer"};

  // The users read at the page's opening: names and Ids (as decimal text) in list order.
  std::vector<std::string> CurrentUsersListNames;
  std::vector<std::string> CurrentUsersListIDs;

  void UniFormCreate();
  void UniFormShow();
  void UniFormClose();
  void ReadUsersList();
  void UsersListClick();
  void PassiveChatTimerTimer();
  void ActiveChatTimerTimer();
  void LoadPassiveChatHistory();
  void LoadFullChatHistory();
  void LoadUserPanel();
  void Button_SendClick();
  void UserMessageKeyUp(int Key, web::TShiftState Shift);
};

TMessagesForm& MessagesForm();
