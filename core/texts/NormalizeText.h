#pragma once
// One line of text from a multi-line name, for trees and grids.
#include <string>
#include <string_view>

// Carriage returns and line feeds become blanks, every run of blanks becomes one blank, and leading and trailing
// blanks and control characters (bytes up to 32) are removed. Tabs and other control characters inside the text
// stay as they are.
std::string NormalizeText(std::string_view SomeText);
