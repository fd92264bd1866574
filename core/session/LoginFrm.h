#pragma once
// The login page: the first page of every session. It lists the language files and the users, restores the
// remembered user, language and sign-in from the browser's cookies, checks the password, loads the user's
// module levels and the interface texts into the session module and closes with OK, upon which the framework
// shows the main page.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime/DateTime.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TUniMainModule;
class TSignInTokens;
struct ServerSettings;
struct TLiteUsersList;

// The portal's cookies.
inline constexpr std::string_view LoginIdCookie = "_kr_portal_desktop_LoginId";
inline constexpr std::string_view PasswordCookie = "_kr_portal_desktop_Password";
inline constexpr std::string_view LanguageCookie = "_kr_portal_desktop_Language";

// The language an installation falls back to when [Config] Language names none.
inline constexpr std::string_view FallbackLanguageFile = "Russian.ini";

class TLoginForm : public web::TUniLoginForm {
 public:
  static constexpr const char* FormName = "LoginForm";
  TLoginForm();

  web::TUniComboBox Box_Users{this, "Box_Users"};
  web::TUniEdit Password{this, "Password"};
  web::TUniCheckBox CheckBox_SaveLoginInfo{this, "CheckBox_SaveLoginInfo"};
  web::TUniComboBox Box_Languages{this, "Box_Languages"};
  web::TUniPanel Bottom_Panel{this, "Bottom_Panel"};
  web::TUniButton Button_Login{&Bottom_Panel, "Button_Login"};
  web::TUniButton Button_Close{&Bottom_Panel, "Button_Close"};

  // Loads the session's texts from the language file of that name (in the start folder's "Languages/"), writes
  // the completed file back, then sets the page's captions. ini::IniError when the file cannot be written (the
  // texts loaded so far stay; the captions are not set).
  void LoadLanguage(const std::string& LanguageFile);
  void Localize();

  // The language that sign-in will use: the selected entry, or the installation default when none is listed.
  const std::string& SelectedLanguage() const { return language_; }
  // Whether the page holds a remembered sign-in for a user (the password edit shows its placeholder then).
  bool RememberedSignInPending() const { return pendingUserId_ >= 0; }

 private:
  void ClearControls();
  void ReadCookies();
  void ChooseLanguage(const ServerSettings& settings);
  void ListUsers();
  bool PasswordAccepted(const TLiteUsersList& user);
  void SetSignInCookies(const TLiteUsersList& user);
  void EnterSession(const TLiteUsersList& user);
  void UniLoginFormCreate();
  void UniLoginFormShow();
  void UniLoginFormReload();
  void SayWhyAfterTimeOut();
  void Box_UsersChange();
  void Box_LanguagesChange();
  void Button_LoginClick();
  void Button_CloseClick();

  TUniMainModule& Module() const;
  TSignInTokens Tokens() const;
  void SetRememberCookies(int position, const std::string& token, bool secure);

  std::string language_;
  std::string placeholder_;  // made at random for this showing; never a password
  int pendingUserId_ = -1;
  bool timeOutSaid_ = false;
  bool usersListed_ = false;  // this showing listed the users; a reload shows the page again until it has
  std::string passPhrase_;
  bool passPhraseUnreadable_ = false;
};

TLoginForm& LoginForm();

// Sign-out (the main page's Exit): this browser's remembered sign-in is removed from the store and its cookie
// cleared; the remembered user (login-id cookie) and the language stay. A store that cannot be written is logged.
void ForgetRememberedSignIn();

// Local midnight of `day` as a point in time (cookie expiry dates).
std::chrono::system_clock::time_point LocalDayToTimePoint(datetime::TDateTime day);
