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
struct ScriptCommand { std::string Code; };
struct OpenWindowCommand { std::string Url; };
struct DownloadCommand { std::string Url, Name; };
struct TabCommand { std::string PageControl, Sheet; };
struct UploadCommand { std::string Form, Control, Title, Accept; std::uintmax_t MaxSize; };

using Command = std::variant<PendingDialog, MaskCommand, ScriptCommand, OpenWindowCommand, DownloadCommand,
                             TabCommand, UploadCommand>;

std::string CommandJson(const Command& command);

}  // namespace web
