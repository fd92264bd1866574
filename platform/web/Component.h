#pragma once
// The base of every control: a component has a name (as the page declares it), belongs to one page and is
// rendered by id. Controls are members of their page class and are constructed with their parent:
//   TUniButton Button_Send{&Panel_Bottom, "Button_Send"};
// Setting a property on the server marks the control changed; the answer to the event then carries its new HTML.

#include <map>
#include <string>
#include <vector>

#include "platform/web/Types.h"

namespace web {

class TUniForm;
class TUniContainer;

// What the browser posts with an event; every argument is text.
struct ControlEvent {
  std::string Type;                           // "click", "dblclick", "keyup", "change", "timer", "tab", ...
  std::map<std::string, std::string> Args;
  int Int(const std::string& key, int def = -1) const;
  bool Flag(const std::string& key) const;    // "1" or "true"
  std::string Text(const std::string& key) const;
};

class TUniComponent {
 public:
  TUniComponent(TUniContainer* parent, std::string name);
  virtual ~TUniComponent() = default;
  TUniComponent(const TUniComponent&) = delete;
  TUniComponent& operator=(const TUniComponent&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Id() const { return id_; }          // the element id in the browser
  TUniForm& Form() const { return *form_; }
  TUniContainer* Parent() const { return parent_; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Framework side. Render writes the element (outer HTML, carrying id and data-name).
  virtual void Render(std::string& out) const = 0;
  // Whether an event or a posted value may reach this component (visible, enabled, page open).
  virtual bool AcceptsEvent(const ControlEvent& e) const;
  virtual bool AcceptsValue() const { return false; }
  virtual void ApplyValue(const std::string&) {}
  virtual void HandleEvent(const ControlEvent&) {}
  // A change that the browser applies to what it shows, as a JSON value, in place of a new render; false: render
  // anew. Called for a dirty component when an answer is made.
  virtual bool RenderPatch(std::string&) const { return false; }
  // Called when the page has been shown (after its OnShow).
  virtual void FormShown() {}
  // Changed since the last answer.
  bool Dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 protected:
  // For TUniForm, which is its own page.
  explicit TUniComponent(std::string name);
  void BindForm(TUniForm* form, std::string id);
  // Re-render this component in the next answer.
  virtual void Changed();

 private:
  friend class TUniForm;
  friend class Session;
  std::string name_, id_;
  int order_ = 0;  // position among the page's components
  TUniForm* form_ = nullptr;
  TUniContainer* parent_ = nullptr;
  int tag_ = 0;
  bool dirty_ = false;
};

// A component with a place on the page.
class TUniControl : public TUniComponent {
 public:
  using TUniComponent::TUniComponent;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string v);
  int Width() const { return width_; }
  void SetWidth(int v);
  int Height() const { return height_; }
  void SetHeight(int v);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  const TUniFont& Font() const { return font_; }
  void SetFont(const TUniFont& v);
  // The browser shows the loading mask with this text as soon as it posts an event of this control.
  void SetEventMask(std::string text);
  // A search box's mask: shown as its key event is posted for Enter or a key that leaves the box empty (the keys
  // that load), not for the other keys.
  void SetSearchMask(std::string text);

  // Visible itself and every container around it.
  bool Showing() const;
  bool EnabledInChain() const;

  void Render(std::string& out) const final;
  bool AcceptsEvent(const ControlEvent& e) const override;
  bool AcceptsValue() const override;

 protected:
  // The element with the common attributes; `extra` is added inside the opening tag.
  std::string OpenTag(const char* tag, const char* kind, const std::string& extra = {}) const;
  std::string StyleText() const;
  // Writes the visible control; a hidden one is an empty placeholder that carries no content.
  virtual void RenderControl(std::string& out) const = 0;
  // The events the browser should post for this control ("click dblclick").
  virtual std::string ClientEvents() const { return {}; }

 private:
  bool visible_ = true, enabled_ = true;
  std::string hint_, eventMask_, searchMask_;
  int width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  TColor color_ = clNone;
  TUniFont font_;
};

// A control that holds others, laid out by their Align (top and bottom bands, then left, client, right).
class TUniContainer : public TUniControl {
 public:
  using TUniControl::TUniControl;
  const std::vector<TUniComponent*>& Children() const { return children_; }

 protected:
  void RenderChildren(std::string& out) const;

 private:
  friend class TUniComponent;
  std::vector<TUniComponent*> children_;
};

}  // namespace web
