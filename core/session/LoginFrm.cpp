#include "core/session/LoginFrm.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "core/session/MainModule.h"
#include "core/session/PasswordCodec.h"
#include "core/session/SignInThrottle.h"
#include "core/session/SignInTokens.h"
#include "core/session/UserAccounts.h"
#include "core/settings/ServerSettings.h"
#include "core/texts/LanguageList.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Random.h"

#include <Poco/Logger.h>

namespace fs = std::filesystem;

namespace {

constexpr int kCookieDays = 365;

// A whole decimal number and nothing else; 0 otherwise.
int WholeNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  int v = 0;
  const char* end = text->data() + text->size();
  const auto r = std::from_chars(text->data(), end, v);
  return r.ec == std::errc() && r.ptr == end ? v : 0;
}

}  // namespace

std::chrono::system_clock::time_point LocalDayToTimePoint(datetime::TDateTime day) {
  const datetime::CivilTime c = datetime::DecodeDateTime(datetime::DateOf(day));
  std::tm tm{};
  tm.tm_year = c.Year - 1900;
  tm.tm_mon = c.Month - 1;
  tm.tm_mday = c.Day;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

namespace {

// The remembered sign-in's cookie, expired (a day back, so that no clock skew keeps it).
void ClearPasswordCookie(web::Session& session, datetime::TDateTime today) {
  session.SetCookie({std::string(PasswordCookie), "", LocalDayToTimePoint(datetime::IncDay(today, -1)), true,
                     session.Secure()});
}

}  // namespace

void ForgetRememberedSignIn() {
  TUniMainModule& m = CurrentMainModule();
  web::Session& session = m.GetSession();
  // The token this browser holds: the one its request brought, or the one issued in this session.
  std::vector<std::string> tokens{m.kr_portal_desktop_Password};
  if (auto cookie = session.GetCookie(std::string(PasswordCookie))) tokens.push_back(*cookie);
  TSignInTokens store(SignInTokensPath(m.StartPath), m.MachineClock());
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    try {
      store.Remove(token);
    } catch (const std::exception& e) {
      Poco::Logger::get("web").error(std::string("a remembered sign-in could not be removed: ") + e.what());
    }
  }
  m.kr_portal_desktop_Password.clear();
  ClearPasswordCookie(session, datetime::DateOf(m.MachineClock().Now()));
}

TLoginForm& LoginForm() { return SessionForm<TLoginForm>(); }

TLoginForm::TLoginForm() {
  OnCreate = [this] { UniLoginFormCreate(); };
  OnShow = [this] { UniLoginFormShow(); };
  OnReload = [this] { UniLoginFormReload(); };
  Box_Users.OnChange = [this] { Box_UsersChange(); };
  Box_Languages.OnChange = [this] { Box_LanguagesChange(); };
  Button_Login.OnClick = [this] { Button_LoginClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TLoginForm::UniLoginFormCreate() {
  Password.SetPasswordChar('*');
  Bottom_Panel.SetAlign(web::alBottom);
  // Enter signs in: a user who types the password and presses Enter means to sign in, not to leave.
  SetDefaultButton(&Button_Login);
  SetCloseBox(false);
  SetWidth(380);
  // One field per line, as a dialog lays them out.
  for (web::TUniControl* c : std::initializer_list<web::TUniControl*>{&Box_Users, &Password, &CheckBox_SaveLoginInfo,
                                                                       &Box_Languages})
    c->SetWidth(360);
  Localize();
}

TUniMainModule& TLoginForm::Module() const { return CurrentMainModule(); }

TSignInTokens TLoginForm::Tokens() const {
  const TUniMainModule& m = Module();
  return TSignInTokens(SignInTokensPath(m.StartPath), m.MachineClock());
}

void TLoginForm::UniLoginFormShow() {
  TUniMainModule& m = Module();
  ClearControls();
  const ServerSettings settings = ReadServerSettings(m.StartPath);
  passPhrase_ = settings.Settings.PasswordPassPhrase;
  passPhraseUnreadable_ = settings.HasProblem("Settings", "PasswordPassPhrase");
  ReadCookies();
  ChooseLanguage(settings);
  LoadLanguage(language_);
  SayWhyAfterTimeOut();
  ListUsers();
  Box_UsersChange();
}

// A browser whose earlier session ended after its idle time learns why it is asked to sign in again, once.
void TLoginForm::SayWhyAfterTimeOut() {
  if (!GetSession().AfterTimeOut() || timeOutSaid_) return;
  timeOutSaid_ = true;
  web::ShowMessage(Module().Lng_SessionTimedOut);
}

// A reload of a page that could not list the users (the database could not be opened, or its connections were
// all in use) shows it again as a new session's would, with the creation run again when the open failed.
void TLoginForm::UniLoginFormReload() {
  if (usersListed_) return;
  TUniMainModule& m = Module();
  if (!m.UniConnection.IsOpen()) m.CreateAgain();
  UniLoginFormShow();
}

void TLoginForm::ClearControls() {
  TUniMainModule& m = Module();
  Box_Users.Items.Clear();
  Box_Users.SetItemIndex(-1);
  Password.SetText({});
  Box_Languages.Items.Clear();
  Box_Languages.Items.Assign(ListLanguageFiles(LanguagesFolder(m.StartPath)));
  Box_Users.SetEnabled(false);
  CheckBox_SaveLoginInfo.SetEnabled(false);
  CheckBox_SaveLoginInfo.SetChecked(false);
  Button_Login.SetEnabled(false);
  pendingUserId_ = -1;
  placeholder_.clear();
  usersListed_ = false;
}

void TLoginForm::ReadCookies() {
  TUniMainModule& m = Module();
  web::Session& session = GetSession();
  m.kr_portal_desktop_LoginId = WholeNumber(session.GetCookie(std::string(LoginIdCookie)));
  m.kr_portal_desktop_Password = session.GetCookie(std::string(PasswordCookie)).value_or("");
  m.kr_portal_desktop_Language = session.GetCookie(std::string(LanguageCookie)).value_or("");
}

// The cookie's language when it names a listed file, else the installation default.
void TLoginForm::ChooseLanguage(const ServerSettings& settings) {
  TUniMainModule& m = Module();
  if (auto listed = FindLanguageName(Box_Languages.Items.Lines(), m.kr_portal_desktop_Language)) {
    language_ = *listed;
  } else {
    language_ = web::SafeFileName(LanguageFileName(settings.Config.Language)).value_or(std::string(FallbackLanguageFile));
    if (auto entry = FindLanguageName(Box_Languages.Items.Lines(), language_)) language_ = *entry;
    m.kr_portal_desktop_Language = language_;
  }
  Box_Languages.SetItemIndex(Box_Languages.Items.IndexOf(language_));
}

// The users, the remembered one chosen; a remembered sign-in of that user shows a placeholder password.
void TLoginForm::ListUsers() {
  TUniMainModule& m = Module();
  if (m.UniConnection.IsOpen()) {
    Box_Users.SetEnabled(true);
    Button_Login.SetEnabled(true);
    Box_Users.Items.Assign(ListUserNames(m.Database()));
    if (Box_Users.Items.Count() > 0) Box_Users.SetItemIndex(0);
    const int position = m.kr_portal_desktop_LoginId;
    if (position >= 0 && position < Box_Users.Items.Count()) {
      Box_Users.SetItemIndex(position);
      if (!m.kr_portal_desktop_Password.empty()) {
        if (auto user = FindUserByName(m.Database(), Box_Users.Text());
            user && Tokens().IsValid(m.kr_portal_desktop_Password, user->Id, user->UserPassword)) {
          placeholder_ = crypto::RandomHex(16);
          pendingUserId_ = user->Id;
          Password.SetText(placeholder_);
        }
      }
    }
    usersListed_ = true;
    // The boxes of an earlier showing that could not connect (or found every connection busy) belong to that
    // answer, not to this one.
    web::Session& session = GetSession();
    for (const auto& box : session.PendingDialogs())
      if (box.Text == m.Lng_FailedToConnect || box.Type == web::mtError) session.DropPendingDialog(box.Id);
  } else {
    // A reload that fails again leaves the one box that is still unanswered.
    const auto boxes = GetSession().PendingDialogs();
    if (std::none_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.Text == m.Lng_FailedToConnect; }))
      web::ShowMessage(m.Lng_FailedToConnect);
  }
}

void TLoginForm::Box_UsersChange() {
  TUniMainModule& m = Module();
  Password.SetEnabled(false);
  CheckBox_SaveLoginInfo.SetChecked(false);
  CheckBox_SaveLoginInfo.SetEnabled(false);
  std::optional<TLiteUsersList> user;
  if (Box_Users.ItemIndex() >= 0 && m.UniConnection.IsOpen()) user = FindUserByName(m.Database(), Box_Users.Text());
  if (user && user->UserPassword && !user->UserPassword->empty()) {
    Password.SetEnabled(true);
    CheckBox_SaveLoginInfo.SetChecked(true);
    CheckBox_SaveLoginInfo.SetEnabled(true);
  }
  // The placeholder belongs to the remembered user alone: picking another user must not leave it in the edit.
  const bool placeholderShown = !placeholder_.empty() && Password.Text() == placeholder_;
  if (!Password.Enabled() || (placeholderShown && (!user || user->Id != pendingUserId_))) Password.SetText({});
}

void TLoginForm::Box_LanguagesChange() {
  if (Box_Languages.ItemIndex() < 0) return;
  language_ = Box_Languages.Text();
  LoadLanguage(language_);
}

void TLoginForm::LoadLanguage(const std::string& LanguageFile) {
  TUniMainModule& m = Module();
  m.Load(LanguagesFolder(m.StartPath) / LanguageFile);
  Localize();
}

void TLoginForm::Localize() {
  const TUniMainModule& m = Module();
  SetCaption(m.Lng_Login);
  Box_Users.SetFieldLabel(m.Lng_User);
  Password.SetFieldLabel(m.Lng_Password);
  CheckBox_SaveLoginInfo.SetCaption(m.Lng_SavePassword);
  Box_Languages.SetFieldLabel(m.Lng_Language);
  Button_Login.SetCaption(m.Lng_Login2);
  Button_Close.SetCaption(m.Lng_Close);
}

void TLoginForm::Button_LoginClick() {
  TUniMainModule& m = Module();
  // The user as the database holds it now (it may have gone since the list was made).
  if (Box_Users.ItemIndex() < 0 || !m.UniConnection.IsOpen()) return;
  const std::optional<TLiteUsersList> user = FindUserByName(m.Database(), Box_Users.Text());
  if (!user) return;
  const TThrottledCheck check = CheckPasswordThrottled(SignInThrottle(), user->Id, user->UserName,
                                                       GetSession().RemoteAddress(),
                                                       [&] { return PasswordAccepted(*user); });
  if (check.SecondsToWait > 0) {
    web::ShowMessage(FillText(m.Lng_TryAgainIn, {std::to_string(check.SecondsToWait)}));
    return;
  }
  if (!check.Accepted) {
    web::ShowMessage(m.Lng_WrongPassword);
    return;
  }
  m.SetAccessLevels(user->UserType == 1 ? AdministratorLevels()
                                        : LoadModuleLevels(m.Database(), user->Id, m.AccessLevels()));
  SetSignInCookies(*user);
  EnterSession(*user);
  SetModalResult(web::mrOk);
}

// The typed password, or the remembered sign-in of this very user.
bool TLoginForm::PasswordAccepted(const TLiteUsersList& user) {
  TUniMainModule& m = Module();
  if (passPhraseUnreadable_)
    throw std::runtime_error("[Settings] PasswordPassPhrase: the protected pass phrase cannot be read on this machine");
  const std::string typed = Password.Enabled() ? Password.Text() : std::string();
  if (pendingUserId_ == user.Id && crypto::ConstantTimeEquals(typed, placeholder_))
    return Tokens().IsValid(m.kr_portal_desktop_Password, user.Id, user.UserPassword);
  return PasswordCodec(passPhrase_).CheckPassword(user.UserPassword.value_or(""), typed);
}

// The remembered sign-in as the check box says; the token the browser brought is spent either way. A store
// that cannot be read or written keeps no remembering: the user signs in without it, the error log says why.
void TLoginForm::SetSignInCookies(const TLiteUsersList& user) {
  TUniMainModule& m = Module();
  TSignInTokens tokens = Tokens();
  const datetime::TDateTime today = datetime::DateOf(m.MachineClock().Now());
  const datetime::TDateTime expires = datetime::IncDay(today, kCookieDays);
  std::optional<std::string> token;
  try {
    if (!m.kr_portal_desktop_Password.empty()) tokens.Remove(m.kr_portal_desktop_Password);
    if (CheckBox_SaveLoginInfo.Checked()) token = tokens.Issue(user.Id, user.UserPassword, expires);
  } catch (const std::exception& e) {
    Poco::Logger::get("web").error(std::string("the sign-in is not remembered: ") + e.what());
  }
  m.kr_portal_desktop_Password = token.value_or("");
  web::Session& session = GetSession();
  if (token) {
    const auto until = LocalDayToTimePoint(expires);
    session.SetCookie({std::string(LoginIdCookie), std::to_string(Box_Users.ItemIndex()), until, false, false});
    session.SetCookie({std::string(PasswordCookie), *token, until, true, session.Secure()});
  } else if (CheckBox_SaveLoginInfo.Checked()) {
    // Remembered as far as it can be: the user stays preselected, any earlier token cookie goes.
    session.SetCookie({std::string(LoginIdCookie), std::to_string(Box_Users.ItemIndex()), LocalDayToTimePoint(expires),
                       false, false});
    ClearPasswordCookie(session, today);
  } else {
    session.SetCookie({std::string(LoginIdCookie), "", LocalDayToTimePoint(datetime::IncDay(today, -1)), false, false});
    ClearPasswordCookie(session, today);
  }
  session.SetCookie({std::string(LanguageCookie), language_,
                     LocalDayToTimePoint(datetime::IncDay(today, kCookieDays)), false, false});
}

void TLoginForm::EnterSession(const TLiteUsersList& user) {
  TUniMainModule& m = Module();
  m.CurrentLanguage = language_;
  m.CurrentUserName = user.UserName;
  m.CurrentUserId = user.Id;
  m.CurrentUserType = user.UserType;
  m.LocalizedPath = LocalizedFolderText(m.TempPath, language_);
  std::error_code ec;
  fs::create_directory(m.LocalizedPath, ec);
  if (ec && !fs::is_directory(m.LocalizedPath))
    throw std::runtime_error("cannot create the folder " + m.LocalizedPath + ": " + ec.message());
}

void TLoginForm::Button_CloseClick() { Close(); }
