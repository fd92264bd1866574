#pragma once
// The test-mail dialog: asks for the recipient, subject and text of the test mail.
#include <QDialog>

#include <string>

#include "config/ConfigTexts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TSendMailForm : public QDialog {
  Q_OBJECT

 public:
  // `texts` are the main window's current texts; the dialog takes its captions from them each time it is shown.
  TSendMailForm(const TConfigTexts& texts, QWidget* parent = nullptr);

  // True when the dialog was closed by its send button; false again each time it is shown.
  bool DoSendEmail() const { return doSendEmail_; }

  // Dialog shown: captions, the placeholder recipient (selected, with the focus, so typing replaces it), the
  // subject and text from the texts.
  void FormShow();
  void Button_SendEmailClick();
  void Button_CloseClick();

  QLabel* Text_UserEmail;
  QLineEdit* UserEmail;
  QLabel* Text_MailTitle;
  QLineEdit* MessageTitle;
  QLabel* Text_MailText;
  QPlainTextEdit* MessageText;
  QPushButton* Button_SendEmail;
  QPushButton* Button_Close;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TConfigTexts& texts_;
  bool doSendEmail_ = false;
};
