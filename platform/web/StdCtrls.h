#pragma once
// The input controls: label, edit, number edit, memo, date-time picker, buttons, check box, radio button,
// combo box and list box. Values the user changes in the browser come back with the next event; properties set
// on the server reach the browser in the answer.

#include <optional>
#include <string>
#include <vector>

#include "platform/web/Component.h"
#include "platform/web/Strings.h"

namespace web {

class TUniImageList;

class TUniLabel : public TUniControl {
 public:
  using TUniControl::TUniControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  TNotifyEvent OnClick;

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override { return OnClick ? "click" : ""; }
  void HandleEvent(const ControlEvent& e) override;

 private:
  std::string caption_;
};

// The field label and empty-text hint that edits share.
class TUniFormField : public TUniControl {
 public:
  using TUniControl::TUniControl;
  const std::string& FieldLabel() const { return fieldLabel_; }
  void SetFieldLabel(std::string v);
  const std::string& EmptyText() const { return emptyText_; }
  void SetEmptyText(std::string v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool AcceptsValue() const override { return TUniControl::AcceptsValue() && !readOnly_; }

  TNotifyEvent OnChange, OnDblClick;
  TKeyEvent OnKeyUp;

 protected:
  std::string ClientEvents() const override;
  void HandleEvent(const ControlEvent& e) override;
  std::string LabelHtml() const;
  std::string InputAttrs() const;   // placeholder, readonly, disabled

 private:
  std::string fieldLabel_, emptyText_;
  bool readOnly_ = false;
};

class TUniEdit : public TUniFormField {
 public:
  using TUniFormField::TUniFormField;
  const std::string& Text() const { return text_; }
  void SetText(std::string v);
  // A non-zero character masks the input (a password edit).
  void SetPasswordChar(char c);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::string text_;
  char passwordChar_ = 0;
  int maxLength_ = 0;
};

class TUniNumberEdit : public TUniFormField {
 public:
  using TUniFormField::TUniFormField;
  double Value() const { return value_; }
  void SetValue(double v);
  int DecimalPrecision() const { return precision_; }
  void SetDecimalPrecision(int digits);
  // The separator shown; "." typed is taken as it.
  void SetDecimalSeparator(char c);
  std::string Text() const;          // the value as shown
  // A posted text that is not such a number (see Parse) keeps the value that stands; an empty one is 0.
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;

 private:
  std::optional<double> Parse(const std::string& v) const;
  double value_ = 0;
  int precision_ = 2;
  char separator_ = '.';
};

class TUniMemo : public TUniFormField {
 public:
  TUniMemo(TUniContainer* parent, std::string name);
  TUniStrings Lines;
  std::string Text() const { return Lines.Text(); }
  void SetText(const std::string& v) { Lines.SetText(v); }
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;
};

enum TUniDateTimeKind { dtkDate, dtkDateTime, dtkTime };

class TUniDateTimePicker : public TUniFormField {
 public:
  using TUniFormField::TUniFormField;
  // Day number; 0 while empty.
  double DateTime() const { return empty_ ? 0.0 : value_; }
  void SetDateTime(double v);
  bool IsEmpty() const { return empty_; }
  void Clear();
  TUniDateTimeKind Kind() const { return kind_; }
  void SetKind(TUniDateTimeKind k);
  void SetDateFormat(std::string f);   // "dd/MM/yyyy"
  void SetTimeFormat(std::string f);   // "HH:mm:ss"
  std::string Format() const;          // the whole display format for the kind
  std::string Text() const;
  // A text that does not match the format keeps the previous value (and shows it again).
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;

 private:
  double value_ = 0;
  bool empty_ = true;
  TUniDateTimeKind kind_ = dtkDate;
  std::string dateFormat_ = "dd/MM/yyyy", timeFormat_ = "HH:mm:ss";
};

class TUniButton : public TUniControl {
 public:
  using TUniControl::TUniControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  // A picture from the image list by index, or a picture of its own (bytes of a BMP, PNG, JPEG, GIF or SVG).
  void SetImages(const TUniImageList* list);
  void SetImageIndex(int i);
  void SetPicture(std::string bytes);
  TNotifyEvent OnClick;
  void HandleEvent(const ControlEvent& e) override;

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override { return OnClick ? "click" : ""; }

 private:
  std::string caption_, pictureUrl_;
  const TUniImageList* images_ = nullptr;
  int imageIndex_ = -1;
};

class TUniBitBtn : public TUniButton { public: using TUniButton::TUniButton; };
class TUniSpeedButton : public TUniButton { public: using TUniButton::TUniButton; };

class TUniCheckBox : public TUniControl {
 public:
  using TUniControl::TUniControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  TNotifyEvent OnClick, OnChange;
  void ApplyValue(const std::string& v) override;
  void HandleEvent(const ControlEvent& e) override;

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;
  bool checked_ = false;

 private:
  std::string caption_;
};

// Radio buttons with the same group (by default: the same parent) exclude each other.
class TUniRadioButton : public TUniCheckBox {
 public:
  using TUniCheckBox::TUniCheckBox;
  void SetGroup(std::string group);
  std::string Group() const;
  void SetChecked(bool v);
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;

 private:
  void UncheckOthers(bool mark);
  std::string group_;
};

// A drop-down list without typing: the browser posts the index, checked against the items.
class TUniComboBox : public TUniFormField {
 public:
  TUniComboBox(TUniContainer* parent, std::string name);
  TUniStrings Items;
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);       // out of range: -1
  std::string Text() const;       // the selected item, "" for none
  void SetText(const std::string& item);   // selects the first item with that text, none when absent
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;
  // After every change of Items (the index is already checked).
  virtual void ItemsChanged() {}

  int itemIndex_ = -1;
};

class TUniListBox : public TUniComboBox {
 public:
  using TUniComboBox::TUniComboBox;
  TNotifyEvent OnClick;
  void HandleEvent(const ControlEvent& e) override;

  // Several items can be selected at once; the browser then posts every selected index ("0,3"), and ItemIndex
  // is the first of them.
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  // Whether the item is selected (in either mode); false out of range.
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  void ApplyValue(const std::string& v) override;

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;
  void ItemsChanged() override;

 private:
  // The selected indices of the multi-select mode, ascending; those out of range count as not selected.
  std::vector<int> selected_;
  bool multiSelect_ = false;
};

}  // namespace web
