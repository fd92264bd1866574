#pragma once
// Containers and the other controls: panel, group box, page control with tab sheets, image, HTML view,
// sandboxed frame, timer, image list.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/Component.h"
#include "platform/web/Strings.h"

namespace web {

class TUniPanel : public TUniContainer {
 public:
  using TUniContainer::TUniContainer;
  const std::string& Title() const { return title_; }
  void SetTitle(std::string v);
  bool Collapsible() const { return collapsible_; }
  void SetCollapsible(bool v);
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool v);
  bool AcceptsValue() const override { return collapsible_ && TUniContainer::AcceptsValue(); }
  void ApplyValue(const std::string& v) override { collapsed_ = v == "1"; }

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::string title_;
  bool collapsible_ = false, collapsed_ = false;
};

class TUniSimplePanel : public TUniPanel { public: using TUniPanel::TUniPanel; };

// A panel whose content scrolls when it is larger (a big picture).
class TUniScrollBox : public TUniContainer {
 public:
  using TUniContainer::TUniContainer;

 protected:
  void RenderControl(std::string& out) const override;
};
class TUniContainerPanel : public TUniPanel { public: using TUniPanel::TUniPanel; };

class TUniGroupBox : public TUniContainer {
 public:
  using TUniContainer::TUniContainer;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::string caption_;
};

class TUniPageControl;

class TUniTabSheet : public TUniContainer {
 public:
  TUniTabSheet(TUniPageControl* parent, std::string name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  // Runs once, before the sheet is first shown in the page's life.
  TNotifyEvent OnBeforeFirstActivate;
  TUniPageControl& PageControl() const { return *pages_; }

 protected:
  void RenderControl(std::string& out) const override;

 private:
  friend class TUniPageControl;
  TUniPageControl* pages_;
  std::string caption_;
  bool tabVisible_ = true, activated_ = false;
};

class TUniPageControl : public TUniContainer {
 public:
  using TUniContainer::TUniContainer;
  TUniTabSheet* ActivePage() const;
  void SetActivePage(TUniTabSheet* sheet);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  int PageCount() const { return static_cast<int>(sheets_.size()); }
  TUniTabSheet* Pages(int i) const;
  TNotifyEvent OnChange;

  void HandleEvent(const ControlEvent& e) override;
  void FormShown() override;

 protected:
  void RenderControl(std::string& out) const override;

 private:
  friend class TUniTabSheet;
  void Activate(TUniTabSheet* sheet, bool fromBrowser);
  void TabChanged() { Changed(); }
  std::vector<TUniTabSheet*> sheets_;
  TUniTabSheet* active_ = nullptr;
};

class TUniImageList;

class TUniImage : public TUniControl {
 public:
  using TUniControl::TUniControl;
  // A picture file's bytes (BMP, PNG, JPEG, GIF, SVG); shown at the control's Width x Height.
  void SetPicture(std::string bytes);
  // Throws std::runtime_error naming the file when it cannot be read.
  void LoadFromFile(const std::filesystem::path& file);
  // A picture file served by this server (e.g. /temp/...), fetched by the browser from there; nothing is kept in
  // the picture store. Throws std::invalid_argument for anything but a path of this server.
  void SetURL(std::string url);
  void ClearPicture();
  const std::string& Url() const { return url_; }

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::string url_;
};

// HTML that the portal made itself (never text a user typed, unless escaped), shown as it is.
class TUniHTMLFrame : public TUniControl {
 public:
  TUniHTMLFrame(TUniContainer* parent, std::string name);
  TUniStrings Lines;
  std::string HTML() const { return Lines.Text(); }
  void SetHTML(const std::string& html) { Lines.SetText(html); }
  // Keeps the view scrolled to its end after every change (a chat).
  void SetScrollToEnd(bool v);

 protected:
  void RenderControl(std::string& out) const override;

 private:
  bool scrollToEnd_ = false;
};

// HTML converted from stored documents or made by the report generator: shown in a frame without scripts.
class TUniURLFrame : public TUniControl {
 public:
  using TUniControl::TUniControl;
  void SetHTML(std::string html);
  void SetURL(std::string url);   // a path of this server (e.g. /temp/...)
  const std::string& HTML() const { return html_; }
  const std::string& URL() const { return url_; }

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::string html_, url_;
};

// Runs in the browser: every tick is an ordinary event of the session, also under a window page. A handler
// that switches the timer off makes it one-shot.
class TUniTimer : public TUniComponent {
 public:
  using TUniComponent::TUniComponent;
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  TNotifyEvent OnTimer;

  void Render(std::string& out) const override;
  bool AcceptsEvent(const ControlEvent& e) const override;
  void HandleEvent(const ControlEvent& e) override;

 private:
  int interval_ = 1000;
  bool enabled_ = false;
};

// Pictures by index for trees, buttons and grids.
class TUniImageList : public TUniComponent {
 public:
  using TUniComponent::TUniComponent;
  int Add(std::string bytes);                                   // the new picture's index
  int AddFile(const std::filesystem::path& file);               // throws naming the file
  int Count() const { return static_cast<int>(urls_.size()); }
  std::string Url(int index) const;                             // "" out of range
  void Render(std::string&) const override {}

 private:
  std::vector<std::string> urls_;
};

class TUniNativeImageList : public TUniImageList { public: using TUniImageList::TUniImageList; };

std::string ReadWholeFile(const std::filesystem::path& file);   // throws std::runtime_error naming the file

}  // namespace web
