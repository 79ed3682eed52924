// A note's request on the session connection and its reminder date.

#include "zep/core/channel/postit.h"

#include <gtest/gtest.h>

#include <string>

namespace zep::core {
namespace {

TEST(Postit, RequestPadsOrCutsEachField)
{
    PostitRequest r = postitRequest("DELETE", "CLIENTS-LONGER", "RAPPEL CLIENT DUPONT ET FILS", "25/12/24");
    EXPECT_EQ(std::string(r.begin(), r.end()),
              "*POSTIT   DELETE    CLIENTS-LORAPPEL CLIENT DUPONT25/12/24");
    r = postitRequest("SAVE", "", "A", "");
    EXPECT_EQ(std::string(r.begin(), r.end()), "*POSTIT   SAVE" + std::string(16, ' ') + "A" + std::string(19 + 8, ' '));
}

TEST(Postit, ShortDatesFollowTheLocaleOrder)
{
    const Date today{2025, 6, 15};
    struct Case {
        const char* text;
        DateOrder order;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"15/06/25", DateOrder::DayMonthYear, Date{2025, 6, 15}},
        {"06/15/25", DateOrder::MonthDayYear, Date{2025, 6, 15}},
        {"25-06-15", DateOrder::YearMonthDay, Date{2025, 6, 15}},
        {"1.2.2030", DateOrder::DayMonthYear, Date{2030, 2, 1}},
        {"01/01/74", DateOrder::DayMonthYear, Date{2074, 1, 1}}, // 50 years back at most
        {"01/01/75", DateOrder::DayMonthYear, Date{1975, 1, 1}},
        {"29/02/24", DateOrder::DayMonthYear, Date{2024, 2, 29}},
        {"29/02/25", DateOrder::DayMonthYear, std::nullopt},
        {"31/04/25", DateOrder::DayMonthYear, std::nullopt},
        {"15/13/25", DateOrder::DayMonthYear, std::nullopt},
        {"15/06", DateOrder::DayMonthYear, std::nullopt},
        {"99/99/99", DateOrder::DayMonthYear, std::nullopt},
        {"1/2/3/4", DateOrder::DayMonthYear, std::nullopt},
        {"1/2/123456", DateOrder::DayMonthYear, std::nullopt},
        {"", DateOrder::DayMonthYear, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseShortDate(c.text, c.order, today), c.date) << c.text;
}

} // namespace
} // namespace zep::core
