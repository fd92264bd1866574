/*
 * Turns each browser command into one JSON object whose "t" member names the command. CommandJson
 * hands the variant to Writer through std::visit, and the overload for the held alternative builds
 * the object with JsonObject, using KindName and ButtonNames for a dialog's kind and buttons.
 * Adding an alternative to Command needs an overload in Writer, or the visit does not compile.
 */
#include "platform/web/Commands.h"

#include "platform/web/Json.h"

namespace web {
namespace {

// mtInformation, mtCustom and any other value are all sent as "info".
const char* KindName(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "warning";
    case mtError: return "error";
    case mtConfirmation: return "confirm";
    default: return "info";
  }
}

// Buttons are listed in the fixed order yes, no, ok, cancel, whatever bits are set: mbOKCancel
// gives ["ok","cancel"], and no bits give an empty array.
std::string ButtonNames(TMsgDlgButtons buttons) {
  JsonArray names;
  const std::pair<unsigned, const char*> all[] = {{mbYes, "yes"}, {mbNo, "no"}, {mbOK, "ok"}, {mbCancel, "cancel"}};
  for (const auto& [bit, name] : all)
    if (buttons & bit) names.Add(name);
  return names.Str();
}

struct Writer {
  std::string operator()(const PendingDialog& d) const {
    return JsonObject().Add("t", "msg").Add("id", d.Id).Add("text", d.Text).Add("kind", KindName(d.Type))
        .AddRaw("buttons", ButtonNames(d.Buttons)).Str();
  }
  std::string operator()(const MaskCommand& m) const {
    return JsonObject().Add("t", "mask").Add("f", m.Form).Add("on", m.On).Add("text", m.Text).Str();
  }
  std::string operator()(const OpenWindowCommand& o) const { return JsonObject().Add("t", "open").Add("url", o.Url).Str(); }
  std::string operator()(const DownloadCommand& d) const {
    return JsonObject().Add("t", "download").Add("url", d.Url).Add("name", d.Name).Str();
  }
  std::string operator()(const TabCommand& t) const {
    return JsonObject().Add("t", "tab").Add("id", t.PageControl).Add("sheet", t.Sheet).Str();
  }
  std::string operator()(const UploadCommand& u) const {
    const TUniUploadMessages& m = u.Texts;
    const std::string texts = JsonObject()
                                  .Add("uploading", m.Uploading).Add("wait", m.PleaseWait).Add("cancel", m.Cancel)
                                  .Add("processing", m.Processing).Add("failed", m.UploadError).Add("upload", m.Upload)
                                  .Add("noFile", m.NoFileSelected).Add("browse", m.BrowseText)
                                  .Add("timeout", m.TimeoutMessage).Add("tooBig", m.MaxSizeText).Str();
    // The texts object is added raw so it nests as an object, not as a string; MaxFilesText is not
    // sent.
    return JsonObject().Add("t", "upload").Add("f", u.Form).Add("c", u.Control).Add("title", u.Title)
        .Add("accept", u.Accept).Add("max", static_cast<long long>(u.MaxSize)).AddRaw("texts", texts).Str();
  }
};

}  // namespace

std::string CommandJson(const Command& command) { return std::visit(Writer{}, command); }

}  // namespace web
