#pragma once
// Small value types that pages and controls share: colours, alignment, key states, modal results, handlers.

#include <cstdint>
#include <functional>
#include <string>

namespace web {

// Colours as the pages write them: 0x00BBGGRR, clNone for "not set".
using TColor = std::int32_t;
constexpr TColor clNone = -1;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
// From the usual #RRGGBB order.
constexpr TColor RGB(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
// "#rrggbb"; empty for clNone.
std::string CssColor(TColor c);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TUniFont {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int Size = 0;           // pixels; 0 keeps the page's size
  TColor Color = clNone;
  bool operator==(const TUniFont&) const = default;
};

struct TShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
};

// 1 OK or save, 2 cancel or the close box, 6 Yes, 7 No.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

using TNotifyEvent = std::function<void()>;
using TKeyEvent = std::function<void(int Key, TShiftState Shift)>;

}  // namespace web
