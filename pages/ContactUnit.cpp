/*
 * Edits one worker contact in a dialog whose hidden ContactId and WorkerId the caller sets. Each
 * show clears the fields and starts a 50 ms timer, and the timer loads the stored contact when the
 * Id names one. Ok either updates that contact or adds a new one for the worker, then closes with
 * mrOk.
 */
#include "pages/ContactUnit.h"

#include "core/lookups/WorkerContacts.h"
#include "core/session/MainModule.h"
#include "core/texts/TextNumbers.h"

TContactForm& ContactForm() { return SessionForm<TContactForm>(); }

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
  // Ok stays off until a stored contact is loaded or the user types one, so a fresh form cannot
  // save an empty contact.
  Button_Ok.SetEnabled(false);
  LoadTimer.SetEnabled(true);
}

void TContactForm::LoadTimerTimer() {
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  const auto contact = FindWorkerContact(CurrentMainModule().Database(), StrToIntDef(ContactId.Text(), -1));
  // A new contact (Id "-1") or an Id with no row leaves the cleared fields as they are, with Ok
  // still off.
  if (!contact) return;
  if (contact->Contact) Contact.SetText(*contact->Contact);
  Box_Type.SetItemIndex(contact->ContactType);
  if (contact->ContactInfo) Info.SetText(*contact->ContactInfo);
  Button_Ok.SetEnabled(true);
}

// Follows every edit and turns Ok off again when the text is erased.
void TContactForm::ContactChange() { Button_Ok.SetEnabled(!Contact.Text().empty()); }

void TContactForm::Button_OkClick() {
  const TSessionDatabase db = CurrentMainModule().Database();
  if (ContactId.Text() != "-1") {
    // A stored type that no entry shows is kept unless the user picks one.
    std::optional<int> type;
    if (Box_Type.ItemIndex() >= 0) type = Box_Type.ItemIndex();
    UpdateWorkerContact(db, StrToIntDef(ContactId.Text(), -1), Contact.Text(), type, Info.Text());
  } else {
    // A new contact with no type picked is stored as type 0, the first entry.
    AddWorkerContact(db, StrToIntDef(WorkerId.Text(), -1), Contact.Text(), std::max(Box_Type.ItemIndex(), 0),
                     Info.Text());
  }
  SetModalResult(web::mrOk);
}

void TContactForm::Button_CloseClick() { SetModalResult(web::mrCancel); }
