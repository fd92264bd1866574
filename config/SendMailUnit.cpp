/*
 * Builds the test-mail dialog as a grid of three labelled fields above a right-aligned button row.
 * The captions and the default recipient, subject and text are filled in only when the program
 * shows the dialog, not when it is built. They come from a TConfigTexts held by reference, which
 * must outlive the dialog. The send button sets the flag read through DoSendEmail and accepts; the
 * close button rejects and leaves it false.
 */
#include "config/SendMailUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/settings/ServerSettings.h"

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The widgets start without captions; FormShow sets them on every program-initiated show, so a
// language switch takes effect the next time the dialog opens.
TSendMailForm::TSendMailForm(const TConfigTexts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName("SendMailForm");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);

  Text_UserEmail = new QLabel(this);
  Text_UserEmail->setObjectName("Text_UserEmail");
  UserEmail = new QLineEdit(this);
  UserEmail->setObjectName("UserEmail");
  Text_MailTitle = new QLabel(this);
  Text_MailTitle->setObjectName("Text_MailTitle");
  MessageTitle = new QLineEdit(this);
  MessageTitle->setObjectName("MessageTitle");
  Text_MailText = new QLabel(this);
  Text_MailText->setObjectName("Text_MailText");
  Text_MailText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  MessageText = new QPlainTextEdit(this);
  MessageText->setObjectName("MessageText");
  Button_SendEmail = new QPushButton(this);
  Button_SendEmail->setObjectName("Button_SendEmail");
  // Enter in either single-line field presses Send, while the text box keeps Enter for its own
  // line breaks.
  Button_SendEmail->setDefault(true);
  Button_Close = new QPushButton(this);
  Button_Close->setObjectName("Button_Close");

  grid->addWidget(Text_UserEmail, 0, 0);
  grid->addWidget(UserEmail, 0, 1);
  grid->addWidget(Text_MailTitle, 1, 0);
  grid->addWidget(MessageTitle, 1, 1);
  grid->addWidget(Text_MailText, 2, 0);
  grid->addWidget(MessageText, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button_SendEmail);
  buttons->addWidget(Button_Close);
  // The row spans both columns, and its leading stretch pushes the two buttons to the right edge.
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(Button_SendEmail, &QPushButton::clicked, this, [this] { Button_SendEmailClick(); });
  connect(Button_Close, &QPushButton::clicked, this, [this] { Button_CloseClick(); });
  setFixedSize(495, 219);
}

void TSendMailForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events sent by the window system, such as restoring a minimized window, are spontaneous.
  // Skipping them keeps what the user has typed, so only a show or exec call from the program
  // resets the form.
  if (!event->spontaneous()) FormShow();
}

void TSendMailForm::FormShow() {
  setWindowTitle(Q(texts_.Lng_SendMail));
  Text_UserEmail->setText(Q(texts_.Lng_UserEmail));
  Text_MailTitle->setText(Q(texts_.Lng_MailTitle));
  Text_MailText->setText(Q(texts_.Lng_MailText));
  Button_SendEmail->setText(Q(texts_.Lng_Send));
  Button_Close->setText(Q(texts_.Lng_Close));
  // The constant is taken byte for byte through its data and size as UTF-8, with no terminating
  // zero needed.
  UserEmail->setText(QString::fromUtf8(PlaceholderMailAddress.data(), PlaceholderMailAddress.size()));
  MessageTitle->setText(Q(texts_.Lng_MailTitleInfo));
  MessageText->setPlainText(Q(texts_.Lng_MailTextInfo));
  // Cleared here so that an earlier send does not count when the dialog is closed some other way
  // this time.
  doSendEmail_ = false;
  UserEmail->selectAll();
  UserEmail->setFocus();
}

void TSendMailForm::Button_SendEmailClick() {
  // Set before accept, so a caller reading DoSendEmail after exec returns sees true.
  doSendEmail_ = true;
  accept();
}

void TSendMailForm::Button_CloseClick() { reject(); }
