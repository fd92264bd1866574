#pragma once
// Asks the browser for one file: Execute opens a window with the browser's file picker; the file is posted to
// /upload, stored in the session's folder under its (reduced) browser name, and OnCompleted runs with it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/web/Commands.h"
#include "platform/web/Component.h"
#include "platform/web/Session.h"

namespace web {

class TUniFileUpload : public TUniComponent {
 public:
  using TUniComponent::TUniComponent;
  static constexpr std::uintmax_t kMaxFileSize = 50ull * 1024 * 1024;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string v) { title_ = std::move(v); }
  // The picker's accept filter ("image/*", ".pdf,.doc").
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string v) { filter_ = std::move(v); }
  std::uintmax_t MaxFileSize() const { return maxFileSize_; }
  void SetMaxFileSize(std::uintmax_t bytes) { maxFileSize_ = std::min(bytes, kMaxFileSize); }
  // Messages.MaxSizeText is also the server's answer to a file over MaxFileSize.
  TUniUploadMessages Messages;
  const std::string& MaxSizeText() const { return Messages.MaxSizeText; }

  void Execute();
  bool Awaiting() const { return awaiting_; }
  // Framework side: the file the /upload route stored for this control. Events can only cancel an upload:
  // a file always comes from the server's own route, never from event arguments.
  void Complete(const TUploadedFile& file);
  std::function<void(TUniFileUpload* Sender, const TUploadedFile& AStream)> OnCompleted;

  void Render(std::string&) const override {}
  bool AcceptsEvent(const ControlEvent& e) const override;
  void HandleEvent(const ControlEvent& e) override;

 private:
  std::string title_ = "Upload", filter_;
  std::uintmax_t maxFileSize_ = kMaxFileSize;
  bool awaiting_ = false;
};

}  // namespace web
