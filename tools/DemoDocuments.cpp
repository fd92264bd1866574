/*
 * Builds demo file contents: an RTF document, a diagram in a text stream format, a generated
 * portrait picture and an internet shortcut. The two text formats share one path: CodePoints
 * decodes UTF-8 into code points, then RtfText or StreamString encodes each one, splitting code
 * points above U+FFFF into UTF-16 surrogate pairs. DiagramStream writes its blocks and then links
 * each block to the next. PortraitPicture derives all of its colours from one hash of the seed. No
 * function keeps state between calls.
 */
#include "tools/DemoDocuments.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

// UTF-8 to code points; a broken sequence gives U+FFFD for its first byte.
std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3 and 11110xxx gives 4. A continuation byte or any byte from 0xF8 up gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text also becomes U+FFFD, and decoding resumes one byte
    // later.
    if (len == 0 || i + len > s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For "é" (C3 A9), 0x03 <<
    // 6 | 0x29 gives 0xE9.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = ok && (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // On a bad continuation byte only the lead byte is replaced, and the following bytes are
    // decoded afresh.
    out += ok ? cp : U'\uFFFD';
    i += ok ? len : 1;
  }
  return out;
}

// RTF text: ASCII as it stands (control characters escaped), the rest as \uN? with UTF-16 units.
std::string RtfText(std::string_view text) {
  std::string out;
  auto unit = [&](unsigned u) {
    out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) + "?";
  };
  for (char32_t cp : CodePoints(text)) {
    // Backslash and braces are RTF syntax, so each is escaped with a backslash.
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp >= 0x20 && cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      unit(static_cast<unsigned>(cp));
    } else {
      // For U+1F600, v is 0xF600, so the units are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
      // 0xDE00.
      const char32_t v = cp - 0x10000;
      unit(0xD800 + static_cast<unsigned>(v >> 10));
      unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
  }
  return out;
}

// A string literal of the text stream format: runs of printable ASCII in quotes, every other character
// as #code (UTF-16 units), pieces joined without blanks: 'Order '#1079#1072'.'
std::string StreamString(std::string_view text) {
  std::string out;
  bool quoted = false;
  auto code = [&](unsigned u) {
    // A code closes any open quoted run first, so "Aé" becomes 'A'#233.
    if (quoted) out += '\'';
    quoted = false;
    out += '#' + std::to_string(u);
  };
  for (char32_t cp : CodePoints(text)) {
    // 0x7F is excluded here, so DEL is written as #127.
    if (cp >= 0x20 && cp < 0x7F) {
      if (!quoted) out += '\'';
      quoted = true;
      out += static_cast<char>(cp);
      // A quote is doubled inside the run, so "it's" becomes 'it''s'.
      if (cp == '\'') out += '\'';
    } else if (cp < 0x10000) {
      code(static_cast<unsigned>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      code(0xD800 + static_cast<unsigned>(v >> 10));
      code(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
  }
  if (quoted) out += '\'';
  // Empty text gives '' so that the property always has a value.
  return out.empty() ? "''" : out;
}

}  // namespace

std::string RtfDocument(std::string_view heading, const std::vector<std::string>& paragraphs) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red31\\green73\\blue125;}\n"
      "\\viewkind4\\pard\\sa120\\f0\\fs28\\b\\cf2 ";
  rtf += RtfText(heading);
  // Turns off the heading's bold, colour and size before the first paragraph.
  rtf += "\\cf0\\b0\\fs20\\par\n";
  for (const auto& p : paragraphs) rtf += "\\pard\\sa80\\fs20 " + RtfText(p) + "\\par\n";
  rtf += "}\n";
  return rtf;
}

std::string DiagramStream(const std::vector<DiagramBlock>& blocks) {
  std::string s = "object atDiagram1: TatDiagram\n  Left = 0\n  Top = 0\n";
  for (const auto& b : blocks) {
    s += "  object " + b.Name + ": " + b.ClassName + "\n";
    s += "    Left = " + std::to_string(b.Left) + "\n";
    s += "    Top = " + std::to_string(b.Top) + "\n";
    s += "    Width = " + std::to_string(b.Width) + "\n";
    s += "    Height = " + std::to_string(b.Height) + "\n";
    s += "    Hint = " + StreamString(b.Text) + "\n";
    // The same text is written twice, once as the hint and once as the single item of Strings.
    s += "    Strings.Strings = (\n      " + StreamString(b.Text) + ")\n";
    s += "  end\n";
  }
  // Links chain the blocks in list order, from block i-1 to block i. Three blocks give Link1 and
  // Link2, while zero or one block gives no links.
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    s += "  object Link" + std::to_string(i) + ": TDiagramLine\n";
    s += "    SourceBlock = " + StreamString(blocks[i - 1].Name) + "\n";
    s += "    TargetBlock = " + StreamString(blocks[i].Name) + "\n";
    s += "  end\n";
  }
  s += "end\n";
  return s;
}

imaging::Picture PortraitPicture(std::uint64_t seed, int side) {
  // A small mixing function keeps the colours stable across platforms and library versions.
  auto mix = [](std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  };
  // Every colour channel below is a byte of this one hash, so the same seed always gives the same
  // picture.
  const std::uint64_t h = mix(seed);
  auto channel = [&](int shift, int lo, int hi) {
    // Maps the byte from 0..255 linearly onto lo..hi. With (120, 230), byte 0 gives 120, byte 255
    // gives 230, and byte 128 gives 120 + 14080 / 255 = 175.
    return static_cast<std::uint8_t>(lo + static_cast<int>((h >> shift) & 0xFF) * (hi - lo) / 255);
  };
  const imaging::Rgba ground{channel(0, 120, 230), channel(8, 140, 230), channel(16, 150, 240), 255};
  const imaging::Rgba skin{channel(24, 180, 245), channel(32, 140, 200), channel(40, 110, 170), 255};
  const imaging::Rgba cloth{channel(48, 30, 160), channel(56, 40, 140), channel(4, 60, 190), 255};
  const imaging::Rgba hair{channel(12, 20, 120), channel(20, 15, 90), channel(28, 10, 60), 255};

  imaging::Picture p(side, side);
  const double cx = side / 2.0, headY = side * 0.40, headR = side * 0.20;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - cx;
      const double dyHead = y + 0.5 - headY;
      // The body circle is centred below the bottom edge at 1.05 × side with radius 0.45 × side,
      // so only its top shows, as shoulders.
      const double dyBody = y + 0.5 - side * 1.05;
      imaging::Rgba c = ground;
      // shading of the ground from top to bottom
      const int shade = y * 40 / side;
      c.R = static_cast<std::uint8_t>(std::max(0, c.R - shade));
      c.G = static_cast<std::uint8_t>(std::max(0, c.G - shade));
      c.B = static_cast<std::uint8_t>(std::max(0, c.B - shade));
      // Later tests overwrite earlier ones, so the layers stack as ground, then cloth, then skin,
      // then hair.
      if (dx * dx + dyBody * dyBody < (side * 0.45) * (side * 0.45)) c = cloth;
      if (dx * dx + dyHead * dyHead < headR * headR) c = skin;
      // Hair is the part of the head circle above headY − 0.45 × headR.
      if (dx * dx + dyHead * dyHead < headR * headR && y + 0.5 < headY - headR * 0.45) c = hair;
      p.Set(x, y, c);
    }
  }
  return p;
}

std::string InternetShortcut(std::string_view url) {
  // The section header and URL line end with CRLF.
  return "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
}

}  // namespace tools
