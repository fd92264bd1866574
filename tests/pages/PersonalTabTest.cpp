// The personal tab: loading the card, saving the account, the photo upload and the contacts.
#include <climits>
#include <cstring>

#include "core/session/SignInTokens.h"
#include "pages/ChangePasswordUnit.h"
#include "pages/ContactUnit.h"
#include "pages/SelectWorkerUnit.h"
#include "pages/WorkerPhotos.h"
#include "platform/imaging/Decode.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/support/ResidentMemory.h"

using namespace org_test;
using namespace pages_test;

namespace {

using PersonalTab = MainPageFixture;

// Reads four bytes at offset `at` in the machine's byte order; the caller must make sure at + 4 is
// no more than the string's size.
std::uint32_t U32(const std::string& b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t U16(const std::string& b, size_t at) {
  std::uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// A 300 x 100 picture, red on its left half and blue on its right, as a 24-bit BMP file.
std::string HalvesBmp() {
  // A row is 300 * 3 = 900 bytes, which is already a multiple of 4, so no row padding is needed,
  // and the file is 54 + 900 * 100 = 90054 bytes.
  const int w = 300, h = 100, row = w * 3;
  std::string b(54 + row * h, '\0');
  auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto put16 = [&](size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  // The header carries the signature, the file size at 2, the pixel offset 54 at 10, the info
  // header size 40 at 14, width at 18, a positive height at 22, one plane at 26 and 24 bits at 28;
  // every other field stays zero.
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixels are stored blue, green, red: columns 0 to 149 get red 255 and columns 150 to 299
      // get blue 255.
      char* p = b.data() + 54 + y * row + x * 3;
      p[0] = x < w / 2 ? 0 : char(255);  // blue
      p[1] = 0;
      p[2] = x < w / 2 ? char(255) : 0;  // red
    }
  return b;
}

TEST_F(PersonalTab, LoadShowsTheLinkedWorkerAndTheDefaults) {
  TMainForm& p = SignIn();
  EXPECT_EQ(p.Text_UserName.Caption(), "Anna");
  EXPECT_EQ(p.PortalUserName.Text(), "Anna");
  EXPECT_EQ(p.Text_UserWorkerLink.Caption(), "Anna Petrova");
  EXPECT_EQ(p.WorkerName.Text(), "Anna Petrova");
  EXPECT_EQ(p.Text_UserPostLink.Caption(), "Manager");
  // The field shows eight stars whatever the stored password's length is, and PendingPassword
  // holds the stored encoded value.
  EXPECT_EQ(p.UserPassword.Text(), "********");  // set, without its length
  EXPECT_EQ(p.PendingPassword(), PasswordCodec().Encode("anna1"));
  EXPECT_EQ(Shown(p.UserImage), DefaultPhoto("Female", 64));
  EXPECT_EQ(Shown(p.BigUserImage), DefaultPhoto("Female", 128));
  EXPECT_FALSE(p.Text_ContactsWarning.Visible());
  EXPECT_TRUE(p.Button_AddContact.Enabled());
  // The pending password and the hidden worker Id never reach the browser.
  const std::string page = t->Document();
  EXPECT_EQ(page.find(p.PendingPassword()), std::string::npos);
  // The worker Id element is present but hidden and empty, so its value is kept on the server
  // only.
  EXPECT_NE(page.find("data-name=\"WorkerId\" class=\"kr-hidden\" hidden></div>"), std::string::npos);
}

TEST_F(PersonalTab, AUserWithoutWorkerGetsTheWarningAndNoContacts) {
  // Boris signs in with an empty password, has no linked worker, and so gets the "NA" default
  // photo and an empty password field.
  TMainForm& p = SignIn("Boris", "");
  EXPECT_EQ(p.Text_UserWorkerLink.Caption(), Module().Lng_UserWorkerLink);
  EXPECT_EQ(p.UserPassword.Text(), "");
  EXPECT_EQ(Shown(p.UserImage), DefaultPhoto("NA", 64));
  EXPECT_TRUE(p.Text_ContactsWarning.Visible());
  EXPECT_FALSE(p.Button_AddContact.Enabled());
  // The photo button shows the warning instead of sending an upload command when no worker is
  // linked.
  t->Click(p.Button_ChangePhoto);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_EQ(t->Dialogs()[0].Text, Module().Lng_ChooseUserWorkerWarning);
  EXPECT_FALSE(t->HasCommand("upload"));
}

TEST_F(PersonalTab, SavingTheName) {
  struct Case {
    std::string typed;
    std::string stored;  // the user's name afterwards
    bool refused;
  };
  // Names are compared exactly: "Boris " is not "Boris", so it is a new name; the blank case saves
  // without writing a name.
  const Case cases[] = {
      {"Boris", "Anna", true},      // another user's name
      {"Boris ", "Boris ", false},  // differs by a trailing blank: another name
      {"Anna", "Anna", false},      // one's own name
      {"   ", "Anna", false},       // blank: nothing written to the name
      {"<b>Anya</b>", "<b>Anya</b>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    {
      // Anna's name is reset before each case, because an earlier case may have renamed her.
      orm::TObjectManager m = Db();
      auto u = *m.Find<TLiteUsersList>(org.Anna);
      u.UserName = "Anna";
      m.Update(u);
    }
    TMainForm& p = SignIn();
    t->Type(p.PortalUserName, c.typed);
    // The change event marks the page as not saved before the save is clicked.
    t->Change(p.PortalUserName);
    EXPECT_TRUE(p.Text_NotSaved.Visible());
    t->Click(p.Button_Save);
    // A refusal shows the Lng_UserExists dialog, yet the page still switches to saved, because the
    // rest of the account is written anyway.
    EXPECT_EQ(!t->Dialogs().empty() && t->Dialogs()[0].Text == Module().Lng_UserExists, c.refused);
    EXPECT_EQ(Db().Find<TLiteUsersList>(org.Anna)->UserName, c.stored);
    EXPECT_EQ(Module().CurrentUserName, c.stored);
    EXPECT_TRUE(p.Text_Saved.Visible());
    EXPECT_FALSE(p.Text_NotSaved.Visible());
    // The refusal dialog is answered before the reload tick, so the tick runs with no dialog open.
    if (c.refused) t->Answer(web::mrOk);
    t->Tick(p.LoadPersonalTimer);
    EXPECT_EQ(p.Text_UserName.Caption(), c.stored);
    // The user's name is text on the page, never markup.
    if (c.stored.find('<') != std::string::npos) {
      // The raw tag must not appear, so the name was written as escaped text.
      EXPECT_EQ(t->Document().find("<b>Anya</b>"), std::string::npos);
    }
    // The worker link is written whatever happened to the name.
    EXPECT_EQ(Db().Find<TLiteWorker>(org.AnnaWorker)->WorkerUserId, org.Anna);
  }
}

TEST_F(PersonalTab, PasswordChangeIsSavedAndEndsRememberedSignIns) {
  TMainForm& p = SignIn();
  // The tokens live in a file under the root and use the fixture's clock; both tokens expire 30
  // units after now.
  TSignInTokens tokens(SignInTokensPath(Root()), *Clock);
  const std::string oldPassword = PasswordCodec().Encode("anna1");
  // Anna's token is bound to her current encoded password and Boris's to no password, so changing
  // Anna's password can end only hers.
  const std::string token = tokens.Issue(org.Anna, oldPassword, Clock->Now() + 30);
  const std::string other = tokens.Issue(org.Boris, std::nullopt, Clock->Now() + 30);

  t->Click(p.Button_ChangePassword);
  auto& dialog = t->Form<TChangePasswordForm>();
  // The dialog receives the encoded old password to check the typed one against it.
  EXPECT_EQ(dialog.OldPasswordCheck, oldPassword);
  t->Type(dialog.OldPassword, "anna1");
  t->Type(dialog.NewPassword, "N3w pass");
  t->Type(dialog.RepeatPassword, "N3w pass");
  t->Click(dialog.Button_Save);
  EXPECT_EQ(t->Find<TChangePasswordForm>(), nullptr);
  EXPECT_EQ(p.PendingPassword(), PasswordCodec().Encode("N3w pass"));
  EXPECT_TRUE(Module().NewPasswordStr.empty());  // the clear text is not kept
  EXPECT_TRUE(p.Text_NotSaved.Visible());
  // The dialog only stages the new password; nothing reaches the database until the page's Save.
  EXPECT_EQ(Db().Find<TLiteUsersList>(org.Anna)->UserPassword, oldPassword);  // nothing written yet

  t->Click(p.Button_Save);
  EXPECT_EQ(Db().Find<TLiteUsersList>(org.Anna)->UserPassword, PasswordCodec().Encode("N3w pass"));
  // Saving ends Anna's remembered sign-ins, while Boris's token stays valid and his line, his Id
  // between blanks, stays in the file.
  EXPECT_FALSE(tokens.IsValid(token, org.Anna, oldPassword));
  EXPECT_TRUE(tokens.IsValid(other, org.Boris, std::nullopt));
  EXPECT_NE(ReadFile(tokens.File()).find(" " + std::to_string(org.Boris) + " "), std::string::npos);

  // Emptying the password stores the empty text.
  t->Click(p.Button_ChangePassword);
  auto& again = t->Form<TChangePasswordForm>();
  // Only the old password is typed, so the new and repeated fields are empty and the pending
  // password becomes empty.
  t->Type(again.OldPassword, "N3w pass");
  t->Click(again.Button_Save);
  EXPECT_TRUE(p.PendingPassword().empty());
  t->Click(p.Button_Save);
  // An empty password is stored as the empty string, not as NULL.
  EXPECT_EQ(Db().Find<TLiteUsersList>(org.Anna)->UserPassword, std::optional<std::string>(""));
}

TEST_F(PersonalTab, ChoosingAnotherWorkerAndUnlinking) {
  TMainForm& p = SignIn();
  t->Click(p.Button_SelectWorker);
  auto& picker = t->Form<TSelectWorkerForm>();
  // The picker's list fills on its load timer, and the row is found by the worker name in column
  // 1.
  t->Tick(picker.LoadTimer);
  int ivanRow = -1;
  for (int r = 0; r < picker.WorkersList.RowCount(); ++r)
    if (picker.WorkersList.Cells(1, r) == "Ivan Sidorov") ivanRow = r;
  ASSERT_GE(ivanRow, 0);
  t->ClickCell(picker.WorkersList, 1, ivanRow);
  t->Click(picker.Button_Choose);
  EXPECT_EQ(p.WorkerName.Text(), "Ivan Sidorov");
  // -1 is the stored value of a worker linked to no user, and choosing in the picker leaves it
  // unchanged.
  EXPECT_EQ(Db().Find<TLiteWorker>(org.Ivan)->WorkerUserId, -1);  // written by the save only
  t->Click(p.Button_Save);
  EXPECT_EQ(Db().Find<TLiteWorker>(org.Ivan)->WorkerUserId, org.Anna);
  // The save moves the link: Ivan now points to Anna and her old worker goes back to -1.
  EXPECT_EQ(Db().Find<TLiteWorker>(org.AnnaWorker)->WorkerUserId, -1);
  t->Tick(p.LoadPersonalTimer);
  // After the reload the photo is the "Male" default, since Ivan has no photo of his own.
  EXPECT_EQ(Shown(p.UserImage), DefaultPhoto("Male", 64));

  // A worker that another user took after it was chosen is not taken from them.
  {
    orm::TObjectManager m = Db();
    auto w = *m.Find<TLiteWorker>(org.Ivan);
    w.WorkerUserId = org.Boris;
    m.Update(w);
  }
  // Boris took Ivan in the database after the choice, so the save refuses with a dialog naming
  // Boris and leaves his link as it is.
  t->Click(p.Button_Save);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_NE(t->Dialogs()[0].Text.find("Boris"), std::string::npos);
  EXPECT_EQ(Db().Find<TLiteWorker>(org.Ivan)->WorkerUserId, org.Boris);
}

TEST(PhotoExtensions, OnlyTheListedSpellings) {
  // Only the last extension counts ("x.y.Jpg" passes, "a.png.exe" fails), spelled all lower, all
  // upper or with a capital first letter.
  for (const char* ok : {"a.bmp", "a.BMP", "a.Bmp", "a.jpg", "a.JPG", "x.y.Jpg", "a.jpeg", "a.JPEG", "a.Jpeg", "a.png",
                         "a.PNG", "a.Png", "a.gif", "a.GIF", "a.Gif"})
    EXPECT_TRUE(IsPhotoExtension(ok)) << ok;
  // Other mixed cases such as "jPg" are refused, as are names with no dot or with an empty or
  // shortened extension.
  for (const char* no : {"a.jPg", "a.JPg", "a.pNG", "a.tiff", "a", "a.png.exe", "jpg", "a.", "a.jpe"})
    EXPECT_FALSE(IsPhotoExtension(no)) << no;
}

TEST(PhotoThumbnails, HeadersSizesAndTheSqueezedPicture) {
  const TPhotoThumbnails thumbs = MakePhotoThumbnails(HalvesBmp());
  const std::pair<int, const std::string*> made[] = {{64, &thumbs.Bmp64}, {96, &thumbs.Bmp96}, {128, &thumbs.Bmp128}};
  // Each size is 54 header bytes plus 4 bytes per pixel: 54 + 4 * 64 * 64 = 16438, 54 + 4 * 96 *
  // 96 = 36918, and 54 + 4 * 128 * 128 = 65590.
  const std::uint32_t sizes[] = {16438, 36918, 65590};
  int i = 0;
  for (const auto& [s, bmp] : made) {
    SCOPED_TRACE(s);
    ASSERT_EQ(bmp->size(), sizes[i++]);
    EXPECT_EQ(bmp->substr(0, 2), "BM");
    EXPECT_EQ(U32(*bmp, 2), bmp->size());
    EXPECT_EQ(U32(*bmp, 6), 0u);
    EXPECT_EQ(U32(*bmp, 10), 54u);
    EXPECT_EQ(U32(*bmp, 14), 40u);
    EXPECT_EQ(U32(*bmp, 18), std::uint32_t(s));
    EXPECT_EQ(U32(*bmp, 22), std::uint32_t(s));
    EXPECT_EQ(U16(*bmp, 26), 1);
    // The thumbnails are 32 bits per pixel, uncompressed, with a stored image size of 4 * s * s
    // and zeros in the remaining header fields.
    EXPECT_EQ(U16(*bmp, 28), 32);
    EXPECT_EQ(U32(*bmp, 30), 0u);
    EXPECT_EQ(U32(*bmp, 34), std::uint32_t(4 * s * s));
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(U32(*bmp, at), 0u);
    // The whole picture squeezed: left half red, right half blue, on every row.
    const imaging::Picture back = imaging::DecodeBmp(*bmp);
    // The 300 x 100 picture is squeezed into the square, not cropped, so the colour boundary falls
    // at the middle column: for s = 64, column 31 is red and column 32 is blue.
    for (int y : {0, s / 2, s - 1}) {
      EXPECT_EQ(back.At(0, y), (imaging::Rgba{255, 0, 0, 255}));
      EXPECT_EQ(back.At(s / 2 - 1, y), (imaging::Rgba{255, 0, 0, 255}));
      EXPECT_EQ(back.At(s / 2, y), (imaging::Rgba{0, 0, 255, 255}));
      EXPECT_EQ(back.At(s - 1, y), (imaging::Rgba{0, 0, 255, 255}));
    }
  }
}

TEST_F(PersonalTab, UploadStoresThePhotoAndRenewsTheCaches) {
  TMainForm& p = SignIn();
  const fs::path temp = Root() / "temp";
  // Stale caches of the worker are removed by an upload.
  fs::create_directories(temp);
  // Stale files at every cache path show whether the upload removes them.
  for (int side : {64, 96, 128}) WriteFile(PhotoCachePath(temp, org.AnnaWorker, side), "stale");

  t->Click(p.Button_ChangePhoto);
  EXPECT_TRUE(t->HasCommand("upload"));
  // The file name comes with a Windows path, and only its last part, "me.Bmp", is stored.
  t->Upload(p.FileUpload, "C:\\pics\\me.Bmp", HalvesBmp());
  EXPECT_TRUE(t->Dialogs().empty());
  const TLiteWorker w = *Db().Find<TLiteWorker>(org.AnnaWorker);
  EXPECT_EQ(w.WorkerPhotoName, std::optional<std::string>("me.Bmp"));
  EXPECT_EQ(w.WorkerPhotoData.Data, HalvesBmp());
  EXPECT_EQ(w.WorkerPhotoData64.Data.size(), 16438u);
  EXPECT_EQ(w.WorkerPhotoData96.Data.size(), 36918u);
  EXPECT_EQ(w.WorkerPhotoData128.Data.size(), 65590u);
  for (int side : {64, 96, 128}) EXPECT_FALSE(fs::exists(PhotoCachePath(temp, org.AnnaWorker, side)));
  // The scratch files of the upload are gone.
  EXPECT_TRUE(fs::is_empty(Module().EnsureSessionTempPath()));

  // The page stays masked until the reload tick shows the new pictures.
  EXPECT_TRUE(p.MaskVisible());
  t->Tick(p.LoadPersonalTimer);
  EXPECT_EQ(Shown(p.UserImage), w.WorkerPhotoData64.Data);
  EXPECT_EQ(Shown(p.BigUserImage), w.WorkerPhotoData128.Data);
  EXPECT_EQ(ReadFile(PhotoCachePath(temp, org.AnnaWorker, 64)), w.WorkerPhotoData64.Data);
  EXPECT_EQ(ReadFile(PhotoCachePath(temp, org.AnnaWorker, 128)), w.WorkerPhotoData128.Data);
  // Only the 64 and 128 thumbnails are shown, so only their caches are written again; the 96 cache
  // stays absent.
  EXPECT_FALSE(fs::exists(PhotoCachePath(temp, org.AnnaWorker, 96)));
  // No temporary file is left beside the caches.
  for (const auto& e : fs::directory_iterator(temp))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // A photo changed outside the portal keeps showing the cache.
  {
    orm::TObjectManager m = Db();
    auto changed = *m.Find<TLiteWorker>(org.AnnaWorker);
    // The database's 64 thumbnail is changed without an upload, so the cache file written above
    // still holds the old bytes.
    changed.WorkerPhotoData64.Data = SolidBmp(64, {1, 2, 3, 255});
    m.Update(changed);
  }
  t->Click(p.Button_Save);
  t->Tick(p.LoadPersonalTimer);
  // The page shows the cached bytes rather than the changed database row.
  EXPECT_EQ(Shown(p.UserImage), w.WorkerPhotoData64.Data);
}

TEST_F(PersonalTab, RefusedUploadsWriteNothing) {
  TMainForm& p = SignIn();
  struct Case {
    const char* name;
    std::string bytes;
    bool warning;  // Lng_ImageWarning; otherwise the decoder's error ends the request
  };
  // The width field at offset 18 claims 100000 pixels while the pixel data still covers 300
  // columns.
  std::string bomb = HalvesBmp();
  const std::uint32_t huge = 100000;
  std::memcpy(bomb.data() + 18, &huge, 4);
  // A mixed-case or unlisted extension is refused with Lng_ImageWarning; a listed extension with
  // bad bytes reaches the decoder, whose error comes back as a "msg" command.
  const Case cases[] = {
      {"photo.jPg", HalvesBmp(), true},
      {"photo.txt", "hello", true},
      {"photo.png", "this is not a picture", false},
      {"photo.bmp", bomb, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->Click(p.Button_ChangePhoto);
    t->Upload(p.FileUpload, c.name, c.bytes);
    if (c.warning) {
      ASSERT_EQ(t->Dialogs().size(), 1u);
      EXPECT_EQ(t->Dialogs()[0].Text, Module().Lng_ImageWarning);
    } else {
      EXPECT_NE(t->LastAnswer().find("\"msg\""), std::string::npos);
      ASSERT_FALSE(t->Dialogs().empty());
    }
    // Each dialog is answered before the row is checked, and after every case the worker still has
    // no photo name and no photo bytes.
    t->Answer(web::mrOk);
    const TLiteWorker w = *Db().Find<TLiteWorker>(org.AnnaWorker);
    EXPECT_FALSE(w.WorkerPhotoName.has_value());
    EXPECT_TRUE(w.WorkerPhotoData.Data.empty());
  }
  // The session goes on.
  t->Click(p.Button_Save);
  EXPECT_TRUE(p.Text_Saved.Visible());
}

TEST_F(PersonalTab, ContactsAddEditDelete) {
  TMainForm& p = SignIn();
  {
    orm::TObjectManager m = Db();
    // A contact row with NULL text and one belonging to another worker are saved, and neither may
    // appear in Anna's list.
    TLiteWorkerContact none;  // Contact NULL: not listed
    none.WorkerId = org.AnnaWorker;
    m.Save(none);
    TLiteWorkerContact other;  // another worker's
    other.WorkerId = org.Ivan;
    other.Contact = "ivan@example.org";
    m.Save(other);
  }
  // Add.
  t->Click(p.Button_AddContact);
  auto& editor = t->Form<TContactForm>();
  // A new contact gets Id -1, and OK stays disabled until some text is typed.
  EXPECT_EQ(editor.ContactId.Text(), "-1");
  t->Tick(editor.LoadTimer);
  EXPECT_FALSE(editor.Button_Ok.Enabled());
  t->Type(editor.Contact, " anna@example.org ");
  t->Change(editor.Contact);
  EXPECT_TRUE(editor.Button_Ok.Enabled());
  t->Select(editor.Box_Type, 2);
  t->Click(editor.Button_Ok);
  EXPECT_EQ(t->Find<TContactForm>(), nullptr);
  ASSERT_EQ(p.ContactsList.Items.Count(), 1);
  // The blanks around the typed contact are kept, and the chosen type becomes the node's image
  // index.
  EXPECT_EQ(p.ContactsList.Items[0]->Text(), " anna@example.org ");
  EXPECT_EQ(p.ContactsList.Items[0]->ImageIndex(), 2);
  const int id = p.ContactsList.Items[0]->SelectedIndex();
  auto stored = *Db().Find<TLiteWorkerContact>(id);
  EXPECT_EQ(stored.WorkerId, org.AnnaWorker);
  EXPECT_EQ(stored.ContactInfo, std::optional<std::string>(""));  // empty, not NULL

  // Edit: loads, with "Email" for type 2 in any language.
  t->SelectNode(p.ContactsList, 0);
  t->DblClickNode(p.ContactsList, 0);
  auto& edit = t->Form<TContactForm>();
  t->Tick(edit.LoadTimer);
  EXPECT_EQ(edit.Contact.Text(), " anna@example.org ");
  EXPECT_EQ(edit.Box_Type.Text(), "Email");
  EXPECT_TRUE(edit.Button_Ok.Enabled());
  // Emptying the contact disables OK again, so a contact cannot be saved blank.
  t->Type(edit.Contact, "");
  t->Change(edit.Contact);
  EXPECT_FALSE(edit.Button_Ok.Enabled());
  t->Type(edit.Contact, "+1 555 0100");
  t->Change(edit.Contact);
  t->Select(edit.Box_Type, 0);
  t->Type(edit.Info, "work");
  t->Click(edit.Button_Ok);
  stored = *Db().Find<TLiteWorkerContact>(id);
  EXPECT_EQ(stored.Contact, std::optional<std::string>("+1 555 0100"));
  EXPECT_EQ(stored.ContactType, 0);
  EXPECT_EQ(stored.ContactInfo, std::optional<std::string>("work"));

  // Delete after the question; No keeps it.
  t->ClickNode(p.ContactsList, 0);
  EXPECT_TRUE(p.Button_DeleteContact.Enabled());
  t->Click(p.Button_DeleteContact);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_EQ(t->Dialogs()[0].Text, "Delete \"+1 555 0100\"?");
  t->Answer(web::mrNo);
  EXPECT_TRUE(Db().Find<TLiteWorkerContact>(id).has_value());
  t->ClickNode(p.ContactsList, 0);
  t->Click(p.Button_DeleteContact);
  t->Answer(web::mrYes);
  EXPECT_FALSE(Db().Find<TLiteWorkerContact>(id).has_value());
  EXPECT_EQ(p.ContactsList.Items.Count(), 0);
}

// A stored contact type is the node's picture: one far outside the image list shows the row without a picture,
// and what the tab costs does not grow with the number.
TEST_F(PersonalTab, AContactTypeOutsideTheImageListShowsNoPicture) {
  // The types 100000000 and INT_MAX are stored as they are and come back as the node's image index
  // unchanged.
  for (const int type : {100'000'000, INT_MAX}) {
    SCOPED_TRACE(type);
    {
      orm::TObjectManager m = Db();
      m.Connection().Execute("DELETE FROM LITE_WORKER_CONTACT");
      TLiteWorkerContact c;
      c.WorkerId = org.AnnaWorker;
      c.Contact = "far away";
      c.ContactType = type;
      m.Save(c);
    }
    std::string page;
    // The sign-in runs inside the measurement, so what the tab costs to build must stay under 50
    // MiB of peak growth, whatever the type number.
    const long grown = testsupport::PeakGrowthKiB([&] {
      TMainForm& p = SignIn();
      EXPECT_FALSE(t->HasCommand("msg")) << t->LastAnswer().substr(0, 500);
      ASSERT_EQ(p.ContactsList.Items.Count(), 1);
      EXPECT_EQ(p.ContactsList.Items[0]->ImageIndex(), type);
      page = t->Document();
    });
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_LT(grown, 50 * 1024) << "KiB";
    const auto row = page.find("<span class=\"kr-nt\">far away</span>");
    ASSERT_NE(row, std::string::npos);
    // The markup from the row's opening "<li" up to its text span must hold no icon class, so the
    // row is drawn without a picture.
    const std::string li = page.substr(page.rfind("<li", row), row - page.rfind("<li", row));
    EXPECT_EQ(li.find("kr-icon"), std::string::npos) << li;
  }
}

}  // namespace
