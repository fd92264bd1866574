#pragma once
// HTML character references read back: the text a browser takes from an attribute value or content.
#include <string>
#include <string_view>

namespace text {

// Decimal and hexadecimal references (&#38; &#x26;) and the named &amp; &lt; &gt; &quot; &apos; &nbsp; become
// their characters, once; a reference to no character (0, a surrogate, past U+10FFFF) becomes U+FFFD. Anything
// else, other names included, stays as it is.
std::string UnescapeHtml(std::string_view s);

}  // namespace text
