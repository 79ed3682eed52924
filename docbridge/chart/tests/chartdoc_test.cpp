#include "docbridge/chart/chartdoc.h"

#include <gtest/gtest.h>

using namespace zep;

TEST(ChartDoc, NumbersInTheUsersNotation)
{
    const struct {
        const char* text;
        char sep;
        std::optional<double> value;
    } cases[] = {
        {"12", '.', 12},       {" 12.5 ", '.', 12.5}, {"12,5", ',', 12.5},  {"-3", ',', -3},
        {"+1e3", '.', 1000},   {",5", ',', 0.5},      {"12.5", ',', {}},    {"12,5", '.', {}},
        {"", '.', {}},         {"1x", '.', {}},       {"inf", '.', {}},     {"1 000", '.', {}},
        {"1e", '.', {}},       {".", '.', {}},        {"1e999", '.', {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLocaleNumber(c.text, c.sep), c.value) << c.text << " with " << c.sep;
}

TEST(ChartDoc, Placement)
{
    const struct {
        const char* setting;
        bool vertical;
        std::optional<int> pos;
    } cases[] = {
        {"Screen.Top", true, 0},       {"screen.bottom", true, 599},  {"SCREEN.CENTER", true, 300},
        {"screen.left", false, 0},     {"screen.right", false, 699},  {"screen.center", false, 350},
        {" 42 ", true, 42},            {"-5", false, -5},             {"screen.left", true, {}},
        {"screen.top", false, {}},     {"12px", true, {}},            {"", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placementFor(c.setting, c.vertical, c.vertical ? 1000 : 1200, c.vertical ? 401 : 501), c.pos)
            << c.setting;
}

TEST(ChartDoc, MarkTexts)
{
    ChartPoint p{"Nord", 12.5};
    const struct {
        const char* name;
        const char* item;
        const char* text;
    } cases[] = {
        {"value", "Value", "12,5"},
        {"percent", "Percentage", "25 %"},
        {"label", "Label", "Nord"},
        {"labelpercent", "Label + Percentage", "Nord 25 %"},
        {"labelvalue", "Label + Value", "Nord 12,5"},
        {"other", "None", ""},
    };
    for (const auto& c : cases) {
        MarksStyle m = marksStyleFromName(c.name);
        EXPECT_STREQ(marksItemText(m), c.item) << c.name;
        EXPECT_EQ(markText(m, p, 50, ','), c.text) << c.name;
    }
}

TEST(ChartDoc, ElementsInDocumentOrder)
{
    ChartSettings s;
    auto apply = [&](const char* n, const char* t) { applyChartElement(s, n, t, '.'); };
    apply("STYLE", "Bar");
    apply("Label", "a");
    apply("value", "1");
    apply("Value", "2");     // no pending label: its own text
    apply("Label", "lost");
    apply("Style", "other"); // no series receives the next point
    apply("Value", "3");
    apply("Style", "bar");
    apply("Value", "4");     // the label was cleared by the dropped point
    apply("BorderStyle", "Sizeable");
    apply("AxisVisible", "YES");
    apply("Top", "Screen.Center");
    const auto& bar = s.series[seriesIndex(ChartStyle::Bar)];
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].label, "a");
    EXPECT_EQ(bar[1].label, "2");
    EXPECT_EQ(bar[2].label, "4");
    EXPECT_EQ(s.border, "sizeable");
    EXPECT_TRUE(s.axisVisible);
    EXPECT_EQ(s.top, "Screen.Center");
    EXPECT_FALSE(s.left.has_value());
    EXPECT_THROW(apply("Value", "12,5"), ChartConversionError);
}

TEST(ChartDoc, SwitchingStyleKeepsThePoints)
{
    ChartSettings s;
    applyChartElement(s, "Style", "pie", '.');
    applyChartElement(s, "Value", "7", '.');
    EXPECT_FALSE(switchChartStyle(s, ChartStyle::Pie));
    ASSERT_TRUE(switchChartStyle(s, ChartStyle::Bar));
    EXPECT_TRUE(s.series[seriesIndex(ChartStyle::Pie)].empty());
    ASSERT_EQ(s.series[seriesIndex(ChartStyle::Bar)].size(), 1u);
    ASSERT_TRUE(switchChartStyle(s, ChartStyle::Line));
    EXPECT_EQ(s.series[seriesIndex(ChartStyle::Line)][0].value, 7);
    EXPECT_EQ(s.style, ChartStyle::Line);
}
