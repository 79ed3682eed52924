#pragma once
// How element texts become numbers: whole numbers for rows and columns, and
// the value a cell receives.

#include <optional>
#include <string_view>

namespace zep::excel {

// A whole number as Slig, Scol, Newcol, Lig and Col hold it: blanks around,
// an optional sign, decimal digits, within int. Anything else is nullopt.
std::optional<int> wholeNumber(std::string_view text);

// The number a cell shows for a screen text, when the text reads as one in the
// user's notation: optional sign in front or "-" behind (as the host writes
// negatives), digits, and a fractional part after decimalSeparator. Texts that
// would lose something as a number stay texts: leading zeros ("007"), more than
// 15 digits, thousands separators, anything else. A text is never a formula.
std::optional<double> cellNumber(std::string_view text, char decimalSeparator);

} // namespace zep::excel
