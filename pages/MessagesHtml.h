#pragma once
// The chat view's HTML: one table per message, the text cell styled by the message's flags and the sender
// cell with the name and the date. The message text, the name and the date are escaped here; the link notice
// is the portal's own text from the language file.
#include <string>
#include <vector>

#include "core/entities/Entities.h"

struct TChatMessageParts {
  bool Own = false;            // sent by the signed-in user: shaded, the text cell first
  std::string SenderName;      // as text
  std::string DateText;        // as text
  std::string LinkRestriction; // shown under a message that links a record
};

// The lines one message adds to the view (a message without text adds none).
std::vector<std::string> ChatMessageLines(const TLiteMessages& message, const TChatMessageParts& parts);
