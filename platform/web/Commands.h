#pragma once
// What an answer asks the browser to do besides drawing pages: one type per command, written in one format by
// CommandJson, whether it goes with an event's answer or with the page document after a reload.

#include <cstdint>
#include <string>
#include <variant>

namespace web {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo, mbOKCancel = mbOK | mbCancel;

// A message box or question waiting for the user.
struct PendingDialog {
  int Id;
  std::string Text;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
};

struct MaskCommand { std::string Form; bool On; std::string Text; };
struct OpenWindowCommand { std::string Url; };
struct DownloadCommand { std::string Url, Name; };
struct TabCommand { std::string PageControl, Sheet; };
// The upload window's own texts, shown by the browser.
struct TUniUploadMessages {
  std::string Uploading = "Uploading...";
  std::string PleaseWait = "Please wait";
  std::string Cancel = "Cancel";
  std::string Processing = "Processing...";
  std::string UploadError = "Upload Error";
  std::string Upload = "Upload";
  std::string NoFileSelected = "No file selected";
  std::string BrowseText = "Browse...";
  std::string TimeoutMessage = "Timeout occurred...";
  std::string MaxSizeText = "File is bigger than maximum allowed size";
  std::string MaxFilesText = "You can upload maximum %d files.";   // one file per upload here: never shown
};

struct UploadCommand {
  std::string Form, Control, Title, Accept;
  std::uintmax_t MaxSize;
  TUniUploadMessages Texts;
};

using Command = std::variant<PendingDialog, MaskCommand, OpenWindowCommand, DownloadCommand,
                             TabCommand, UploadCommand>;

std::string CommandJson(const Command& command);

}  // namespace web
