#include "pages/ContactUnit.h"

#include "core/Entities.h"
#include "core/MainModule.h"

TContactForm& ContactForm() { return SessionForm<TContactForm>(); }

namespace {

int WholeNumber(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

TContactForm::TContactForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  Contact.OnChange = [this] { ContactChange(); };
  Button_Ok.OnClick = [this] { Button_OkClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
  ContactId.SetVisible(false);
  WorkerId.SetVisible(false);
  ContactId.SetText("-1");
  WorkerId.SetText("-1");
  Panel_Bottom.SetAlign(web::alBottom);
  Button_Ok.SetAlign(web::alLeft);
  Button_Close.SetAlign(web::alRight);
  LoadTimer.SetInterval(50);
}

void TContactForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Contact);
  Contact.SetFieldLabel(m.Lng_Contact);
  Box_Type.SetFieldLabel(m.Lng_Type);
  Box_Type.Items.Clear();
  // The entry's index is the stored ContactType; type 2 is the reminder mails' address.
  for (const std::string& t : {m.Lng_Mobile, m.Lng_Phone, std::string("Email"), m.Lng_Messenger, m.Lng_Social})
    Box_Type.Items.Add(t);
  Info.SetFieldLabel(m.Lng_AdditionalInfo);
  Button_Ok.SetCaption(m.Lng_Save);
  Button_Close.SetCaption(m.Lng_Cancel);
}

void TContactForm::UniFormShow() {
  Contact.SetText("");
  Info.SetText("");
  Box_Type.SetItemIndex(0);
  Button_Ok.SetEnabled(false);
  LoadTimer.SetEnabled(true);
}

void TContactForm::LoadTimerTimer() {
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  orm::TObjectManager om = CurrentMainModule().Database().Manager();
  const auto contact = om.Find<TLiteWorkerContact>(WholeNumber(ContactId.Text()));
  if (!contact) return;
  if (contact->Contact) Contact.SetText(*contact->Contact);
  Box_Type.SetItemIndex(contact->ContactType);
  if (contact->ContactInfo) Info.SetText(*contact->ContactInfo);
  Button_Ok.SetEnabled(true);
}

void TContactForm::ContactChange() { Button_Ok.SetEnabled(!Contact.Text().empty()); }

void TContactForm::Button_OkClick() {
  orm::TObjectManager om = CurrentMainModule().Database().Manager();
  if (ContactId.Text() != "-1") {
    if (auto contact = om.Find<TLiteWorkerContact>(WholeNumber(ContactId.Text()))) {
      contact->Contact = Contact.Text();
      // A stored type that no entry shows is kept unless the user picks one.
      if (Box_Type.ItemIndex() >= 0) contact->ContactType = Box_Type.ItemIndex();
      contact->ContactInfo = Info.Text();
      om.Update(*contact, {"Contact", "ContactType", "ContactInfo"});
    }
  } else {
    TLiteWorkerContact contact;
    contact.WorkerId = WholeNumber(WorkerId.Text());
    contact.Contact = Contact.Text();
    contact.ContactType = std::max(Box_Type.ItemIndex(), 0);
    contact.ContactInfo = Info.Text();
    om.Save(contact);
  }
  SetModalResult(web::mrOk);
}

void TContactForm::Button_CloseClick() { SetModalResult(web::mrCancel); }
