// The title and META tags of a normalised (upper-cased) page, read the way HTML writes a
// tag: from its "<" to the ">" that ends it, where a ">" or "<" inside a quoted attribute
// value belongs to the value. One pass from the left, each byte looked at a bounded number
// of times, so a hostile page costs no more than a long one. A tag ends on its own line: one
// left open at its line's end (no ">", or a quote not closed) is no tag, and the rest of
// that line lies inside it.
#pragma once
#include <string>
#include <string_view>

// The page's first title: its start tag, its text and its end tag without the end tag's ">"
// when the element closes on the same line; otherwise up to the last ">" of its line. Empty
// when the page has none.
std::string_view FindTitleTag(std::string_view upperText);
// The page's first META tag that holds `word` (compared without regard to case) anywhere
// in its own text, without its closing ">". Empty when none does.
std::string_view FindMetaTag(std::string_view upperText, std::string_view word);
