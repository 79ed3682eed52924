#pragma once
// The chart document without windows: what its elements set, the point texts,
// the number and placement conversions.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

enum class ChartStyle { None, Pie, Bar, Line };
enum class MarksStyle { Value, Percent, Label, LabelPercent, LabelValue, None };

// "pie", "bar", "line" in any case; anything else is None.
ChartStyle chartStyleFromText(std::string_view text);
// Lower-cased name: "value", "percent", "label", "labelpercent", "labelvalue"; anything else is None.
MarksStyle marksStyleFromName(std::string_view name);
// Caption of the radio item of "Marks Style ...".
const char* marksItemText(MarksStyle style);

struct ChartPoint {
    std::string label; // windows-1252
    double value = 0;
};

// Text of a point's mark; empty for None. total is the sum of the series' values.
std::string markText(MarksStyle style, const ChartPoint& point, double total, char decimalSeparator);
// A number as the chart shows it: up to 2 decimals, the user's separator.
std::string formatNumber(double v, char decimalSeparator);

// Decimal number in the user's notation: optional sign, digits, one separator,
// digits, optional exponent; blanks around allowed. Nothing when it is not one.
std::optional<double> parseLocaleNumber(std::string_view text, char decimalSeparator);

// A top or left setting: a keyword (any case) or a whole number. Nothing when it
// is neither. vertical: "screen.top/bottom/center", else "screen.left/right/center".
std::optional<int> placementFor(std::string_view setting, bool vertical, int screenSize, int windowSize);

// A Value that is not a number, a placement that cannot be converted.
class ChartConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything a chart document sets, in the order its elements end.
struct ChartSettings {
    ChartStyle style = ChartStyle::None;
    std::string marksName = "label";   // lower-cased
    std::optional<std::string> title;  // windows-1252
    bool axisVisible = true;
    std::string leftAxisTitle;
    std::string bottomAxisTitle;
    std::string border;                // lower-cased
    std::optional<std::string> top;
    std::optional<std::string> left;
    std::string pendingLabel;
    // Points of the pie, bar and line series.
    std::array<std::vector<ChartPoint>, 3> series;

    std::vector<ChartPoint>* currentSeries();
};

size_t seriesIndex(ChartStyle style); // Pie 0, Bar 1, Line 2
const std::vector<ChartPoint>* seriesOf(const ChartSettings& s, ChartStyle style);

// Applies one element at its end (name in any case). Throws ChartConversionError
// for a Value that is not a number.
void applyChartElement(ChartSettings& s, std::string_view name, std::string_view text, char decimalSeparator);

// Moves the points of the current series to the chosen style's series when the
// current style is one of the other two. False when nothing changed.
bool switchChartStyle(ChartSettings& s, ChartStyle to);

} // namespace zep
