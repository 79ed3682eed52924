#pragma once
// What a post-it note sends on the session connection, and its reminder date.

#include "hostlink/protocol.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zep::core {

// A request (SAVE or DELETE) in PC text: the command word, the action, the
// screen identifier, the note's name and its date, each blank-padded or cut to
// its field. The sender translates it.
using PostitRequest = std::array<uint8_t, hostlink::kPostitRequestSize>;
PostitRequest postitRequest(std::string_view action, std::string_view screen, std::string_view name,
                            std::string_view date);

struct Date {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Date&) const = default;
};

// The order of day, month and year in the user's short date format.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// A short date: three numbers in the given order, anything but digits between
// them. A year of one or two digits falls within the 100 years that start 50
// years before today. Nullopt when the text is not a date of the calendar.
std::optional<Date> parseShortDate(std::string_view text, DateOrder order, Date today);

} // namespace zep::core
