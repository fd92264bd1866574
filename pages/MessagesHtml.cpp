/*
 * Builds the HTML lines of one chat message: a one-row table with a text cell and a sender cell.
 * The text cell's opening and closing tags come from a table chosen by who sent the message and by
 * its link, important and corporate flags. A linking message's cell is left with an open red font,
 * which the link notice closes.
 */
#include "pages/MessagesHtml.h"

#include "platform/web/Html.h"

namespace {

// The tags around the escaped message text; in link cells, Closing also starts the red notice
// line.
struct TTextCell {
  const char* Opening;
  const char* Closing;
};

// By [link][important][corporate]; own messages and those of the other user differ in the shading and in the
// order the closing tags come in, kept as the desktop program's chat writes them.
constexpr TTextCell OwnCells[2][2][2] = {
    {{{"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\">", "</td>"},
      {"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><i>", "</i></td>"}},
     {{"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><b>", "</b></td>"},
      {"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><b><i>", "</b></i></td>"}}},
    {{{"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u>",
       "</u></font><br><font color=\"red\">"},
      {"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><i>",
       "</u></i></font><br><font color=\"red\">"}},
     {{"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><b>",
       "</u></b></font><br><font color=\"red\">"},
      {"<td bgcolor=\"#dfe8f6\" width=\"100%\" align=\"left\"><font color=\"blue\"><u><b><i>",
       "</u></b></i></font><br><font color=\"red\">"}}},
};
// Same layout as OwnCells without the shading: important adds bold, corporate adds italic, and a
// link adds blue underline.
constexpr TTextCell OtherCells[2][2][2] = {
    {{{"<td width=\"100%\" align=\"left\">", "</td>"}, {"<td width=\"100%\" align=\"left\"><i>", "</i></td>"}},
     {{"<td width=\"100%\" align=\"left\"><b>", "</b></td>"},
      {"<td width=\"100%\" align=\"left\"><b><i>", "</i></b></td>"}}},
    {{{"<td width=\"100%\" align=\"left\"><font color=\"blue\"><u>", "</u></font><br><font color=\"red\">"},
      {"<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><i>", "</i></u></font><br><font color=\"red\">"}},
     {{"<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><b>", "</b></u></font><br><font color=\"red\">"},
      {"<td width=\"100%\" align=\"left\"><font color=\"blue\"><u><b><i>",
       "</i></b></u></font><br><font color=\"red\">"}}},
};

}  // namespace

std::vector<std::string> ChatMessageLines(const TLiteMessages& message, const TChatMessageParts& parts) {
  if (!message.MessageName) return {};
  const bool link = message.ElementId != -1;
  // The flags index the tables directly, so each must be 0 or 1. For example, an unlinked
  // important message from the other user takes OtherCells[0][1][0] and renders as <b>text</b>.
  const TTextCell& cell = (parts.Own ? OwnCells : OtherCells)[link][message.ImportantMessage][message.CorporateMessage];
  std::string text = cell.Opening + web::Escape(*message.MessageName) + cell.Closing;
  if (link) text += parts.LinkRestriction + "</font></td>";
  const std::string sender = "<font size=\"1\"><b><nobr>" + web::Escape(parts.SenderName) + "</nobr></b><br>" +
                             web::Escape(parts.DateText) + "</font></td>";
  std::vector<std::string> lines{"<table width=\"100%\" border=\"0\" cellpadding=\"5\" cellspacing=\"0\">", "<tr>"};
  // Own messages put the text before a shaded sender cell; the other user's messages put the
  // sender first.
  if (parts.Own) {
    lines.push_back(std::move(text));
    lines.push_back("<td bgcolor=\"#dfe8f6\">" + sender);
  } else {
    lines.push_back("<td>" + sender);
    lines.push_back(std::move(text));
    lines.emplace_back("</tr>");
  }
  lines.emplace_back("</table>");
  return lines;
}
