#include "zep/core/channel/postit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zep::core {

namespace {
constexpr int kTwoDigitYearWindow = 50;
constexpr int kMaxYearDigits = 4;

void put(PostitRequest& r, int at, int size, std::string_view text)
{
    std::size_t n = std::min(text.size(), std::size_t(size));
    std::memcpy(r.data() + at, text.data(), n);
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}
} // namespace

PostitRequest postitRequest(std::string_view action, std::string_view screen, std::string_view name,
                            std::string_view date)
{
    using namespace hostlink;
    PostitRequest r;
    r.fill(' ');
    put(r, 0, kCommandWordSize, kCommandPostit);
    put(r, kSubCommandAt, kSubCommandSize, action);
    put(r, kScreenIdAt, kScreenIdSize, screen);
    put(r, kFirstKeyAt, kFirstKeySize, name);
    put(r, kSecondKeyAt, kSecondKeySize, date);
    return r;
}

std::optional<Date> parseShortDate(std::string_view text, DateOrder order, Date today)
{
    struct Number {
        int value = 0;
        int digits = 0;
    };
    std::vector<Number> numbers;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inNumber)
                numbers.push_back({});
            inNumber = true;
            Number& n = numbers.back();
            if (++n.digits > kMaxYearDigits)
                return std::nullopt;
            n.value = n.value * 10 + (c - '0');
        } else {
            inNumber = false;
        }
    }
    if (numbers.size() != 3)
        return std::nullopt;
    Number d, m, y;
    switch (order) {
    case DateOrder::DayMonthYear: d = numbers[0], m = numbers[1], y = numbers[2]; break;
    case DateOrder::MonthDayYear: m = numbers[0], d = numbers[1], y = numbers[2]; break;
    case DateOrder::YearMonthDay: y = numbers[0], m = numbers[1], d = numbers[2]; break;
    }
    Date out{y.value, m.value, d.value};
    if (y.digits <= 2) {
        const int pivot = today.year - kTwoDigitYearWindow;
        out.year += pivot / 100 * 100;
        if (out.year < pivot)
            out.year += 100;
    }
    if (out.month < 1 || out.month > 12 || out.day < 1 || out.day > daysInMonth(out.year, out.month))
        return std::nullopt;
    return out;
}

} // namespace zep::core
