/*
 * Parses the whole text as an int, or returns the default.
 */
#include "core/texts/TextNumbers.h"

#include "platform/text/WholeNumber.h"

int StrToIntDef(std::string_view text, int def) { return text::WholeNumberOf<int>(text).value_or(def); }
