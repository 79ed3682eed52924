// Full redraw of a 27 x 132 screen under the offscreen platform (goal: under 5 ms).

#include "zep/ui/screenview.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void fillWideScreen(zep::core::Terminal& t)
{
    auto& s = t.screen;
    s.setGeometry(27, 132);
    const uint8_t attrs[] = {0x20, 0x22, 0x24, 0x28, 0x30, 0x32, 0x3A, 0x21};
    int fields = 0;
    for (int r = 1; r <= 27; ++r) {
        for (int c = 1; c <= 132; ++c) {
            int off = s.offset(r, c);
            if (c % 22 == 1) {
                uint8_t a = attrs[(r + c) % 8];
                s.hostBuffer[std::size_t(off)] = a;
                if (c + 1 <= 132 && fields < zep::core::kMaxFields && r % 3 == 0) {
                    auto& f = s.fieldTable[std::size_t(fields++)];
                    f = {};
                    f.row = uint16_t(r);
                    f.col = uint16_t(c + 1);
                    f.length = 10;
                    f.attribute = a;
                    f.ffw1 = 0x40;
                    f.isInput = 1;
                }
            } else {
                s.hostBuffer[std::size_t(off)] = uint8_t(0xC1 + (r * 7 + c) % 9);
            }
        }
    }
    s.state.fieldCount = uint16_t(fields);
    s.state.cursorRow = 1;
    s.state.cursorCol = 2;
    t.rebuildDisplay();
}

void BM_RenderScreenWide(benchmark::State& state)
{
    zep::core::TerminalDisplay display;
    zep::core::TerminalTransport transport;
    zep::core::Terminal term(display, transport);
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = uint8_t(i < 0x40 ? ' ' : 'A' + i % 26);
    term.setHostTable(table);
    fillWideScreen(term);
    const zep::ui::AttrTable attributes = zep::ui::builtinAttrTable();
    const zep::core::Selection selection;
    zep::ui::ScreenView view(term, selection, attributes);
    view.cadre = true;
    view.resize(1056, 600);
    view.fitFont();
    term.layoutFields();
    for (auto _ : state)
        view.renderScreen();
    state.counters["cellWidth"] = view.cellWidth();
}
BENCHMARK(BM_RenderScreenWide)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
