#pragma once
// Reading RTF documents into the document model of RichText.h.
//
// Shown: the body text with character formatting (bold, italic, underline, strike, capitals, super- and
// subscript, size, font, colour, highlight), paragraph formatting (alignment, indents, spacing), line breaks,
// tabs, tables (nested ones too), pictures, hyperlink fields (the \fldrslt text, linked when the target's
// scheme is openable) and the numbers and bullets of list items as the writer stored them (\listtext, \pntext;
// a tab after one is a blank, Symbol and Wingdings bullets become their Unicode characters). Never shown: the
// font, colour, style and list tables, \info, headers, footers, footnotes, hidden text, {\*\...} groups that
// the reader does not know, \nonshppict and embedded objects.
// Byte escapes are decoded by the charset of the font in force, else by \ansicpg; \uN skips \ucN fallback
// characters; a high surrogate half waits for its low half across words that change no text.
#include <string_view>

#include "platform/richtext/RichText.h"

namespace richtext {

inline constexpr int kMaxGroupDepth = 256;
inline constexpr int kMaxTableDepth = 16;

// Empty input (blanks, line ends and NUL bytes only) gives an empty document; bytes after the closing brace of
// the document are ignored, and a document cut short ends where its bytes end. Throws RtfError for input that
// does not begin with "{\rtf" and for groups or tables nested deeper than the bounds above.
Document ReadRtf(std::string_view rtf);

}  // namespace richtext
