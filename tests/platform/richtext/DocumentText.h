#pragma once
// The visible text of a read document as lines: a paragraph or a line break ends a line, a picture reads
// "(picture)", the cells of a table row are joined by " | ", and a row that holds a nested table shows the
// nested rows in its place.
#include <string>
#include <vector>

#include "platform/richtext/RichText.h"

std::vector<std::string> DocumentLines(const richtext::Document& doc);
