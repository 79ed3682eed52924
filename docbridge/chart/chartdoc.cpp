#include "docbridge/chart/chartdoc.h"

#include "common/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zep {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

ChartStyle chartStyleFromText(std::string_view text)
{
    std::string t = lowerAscii(text);
    if (t == "pie")
        return ChartStyle::Pie;
    if (t == "bar")
        return ChartStyle::Bar;
    if (t == "line")
        return ChartStyle::Line;
    return ChartStyle::None;
}

MarksStyle marksStyleFromName(std::string_view name)
{
    if (name == "value")
        return MarksStyle::Value;
    if (name == "percent")
        return MarksStyle::Percent;
    if (name == "label")
        return MarksStyle::Label;
    if (name == "labelpercent")
        return MarksStyle::LabelPercent;
    if (name == "labelvalue")
        return MarksStyle::LabelValue;
    return MarksStyle::None;
}

const char* marksItemText(MarksStyle style)
{
    switch (style) {
    case MarksStyle::Value: return "Value";
    case MarksStyle::LabelValue: return "Label + Value";
    case MarksStyle::Label: return "Label";
    case MarksStyle::LabelPercent: return "Label + Percentage";
    case MarksStyle::Percent: return "Percentage";
    case MarksStyle::None: break;
    }
    return "None";
}

std::string formatNumber(double v, char decimalSeparator)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // Drop a zero fraction: 12.50 -> 12.5, 12.00 -> 12.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    for (char& c : s)
        if (c == '.')
            c = decimalSeparator;
    return s == "-0" ? "0" : s;
}

std::string markText(MarksStyle style, const ChartPoint& point, double total, char decimalSeparator)
{
    double percent = total != 0 ? point.value * 100.0 / total : 0;
    std::string pct = formatNumber(percent, decimalSeparator) + " %";
    std::string val = formatNumber(point.value, decimalSeparator);
    switch (style) {
    case MarksStyle::Value: return val;
    case MarksStyle::Percent: return pct;
    case MarksStyle::Label: return point.label;
    case MarksStyle::LabelPercent: return point.label + " " + pct;
    case MarksStyle::LabelValue: return point.label + " " + val;
    case MarksStyle::None: break;
    }
    return {};
}

std::optional<double> parseLocaleNumber(std::string_view text, char decimalSeparator)
{
    std::string_view t = trim(text);
    std::string norm;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        norm += t[i++] == '-' ? "-" : "";
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        norm += t[i++];
        ++digits;
    }
    if (i < t.size() && t[i] == decimalSeparator) {
        norm += '.';
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            norm += t[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            norm += t[i++];
        size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) {
            norm += t[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    double v = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    if (r.ec != std::errc() || r.ptr != norm.data() + norm.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> placementFor(std::string_view setting, bool vertical, int screenSize, int windowSize)
{
    std::string s = lowerAscii(trim(setting));
    if (s == (vertical ? "screen.top" : "screen.left"))
        return 0;
    if (s == (vertical ? "screen.bottom" : "screen.right"))
        return screenSize - windowSize;
    if (s == "screen.center")
        return screenSize / 2 - windowSize / 2;
    int v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    if (b == e || r.ec != std::errc() || r.ptr != e)
        return std::nullopt;
    return v;
}

size_t seriesIndex(ChartStyle style)
{
    switch (style) {
    case ChartStyle::Bar: return 1;
    case ChartStyle::Line: return 2;
    default: return 0;
    }
}

const std::vector<ChartPoint>* seriesOf(const ChartSettings& s, ChartStyle style)
{
    return style == ChartStyle::None ? nullptr : &s.series[seriesIndex(style)];
}

std::vector<ChartPoint>* ChartSettings::currentSeries()
{
    return style == ChartStyle::None ? nullptr : &series[seriesIndex(style)];
}

void applyChartElement(ChartSettings& s, std::string_view name, std::string_view text, char decimalSeparator)
{
    std::string n = lowerAscii(name);
    if (n == "style") {
        s.style = chartStyleFromText(text);
    } else if (n == "title") {
        s.title = std::string(text);
    } else if (n == "marksstyle") {
        s.marksName = lowerAscii(text);
    } else if (n == "axisvisible") {
        s.axisVisible = lowerAscii(text) == "yes";
    } else if (n == "leftaxistitle") {
        s.leftAxisTitle = std::string(text);
    } else if (n == "bottomaxistitle") {
        s.bottomAxisTitle = std::string(text);
    } else if (n == "borderstyle") {
        s.border = lowerAscii(text);
    } else if (n == "top") {
        s.top = std::string(text);
    } else if (n == "left") {
        s.left = std::string(text);
    } else if (n == "label") {
        s.pendingLabel = std::string(text);
    } else if (n == "value") {
        auto v = parseLocaleNumber(text, decimalSeparator);
        if (!v)
            throw ChartConversionError("'" + std::string(text) + "' n'est pas une valeur numérique correcte");
        std::string label = s.pendingLabel.empty() ? std::string(text) : s.pendingLabel;
        if (auto* series = s.currentSeries())
            series->push_back({std::move(label), *v});
        s.pendingLabel.clear();
    }
}

bool switchChartStyle(ChartSettings& s, ChartStyle to)
{
    if (to == ChartStyle::None || s.style == ChartStyle::None || s.style == to)
        return false;
    auto& from = s.series[seriesIndex(s.style)];
    auto& dest = s.series[seriesIndex(to)];
    dest = std::move(from);
    from.clear();
    s.style = to;
    return true;
}

} // namespace zep
