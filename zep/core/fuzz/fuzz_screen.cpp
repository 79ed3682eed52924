// Any host messages over any reachable prior state, with the operator's keys between
// them: the core must stay inside its buffers.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "zep/core/keys/keyactions.h"
#include "zep/core/terminal/terminal.h"

namespace {

using namespace zep::core;

// A prior state: whatever a saved-screen image from the host can set, the
// geometry forced to one of the two so that most inputs are taken.
void randomState(Terminal& t, FuzzedDataProvider& in)
{
    std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(kScreenStateSize);
    raw.resize(kScreenStateSize);
    bool large = raw[4] & 1;
    int rows = large ? kMaxRows : kSmallRows, cols = large ? kMaxCols : kSmallCols;
    int count = (raw[0] | raw[1] << 8) % (kMaxFields + 1);
    raw[0] = uint8_t(count);
    raw[1] = uint8_t(count >> 8);
    raw[2] = uint8_t(rows * cols);
    raw[3] = uint8_t((rows * cols) >> 8);
    raw[4] = uint8_t(rows);
    raw[5] = 0;
    raw[6] = uint8_t(cols);
    raw[7] = 0;
    std::vector<uint8_t> rest = in.ConsumeBytes<uint8_t>(rows * cols + kFieldRecordSize * count);
    raw.insert(raw.end(), rest.begin(), rest.end());
    raw.resize(kScreenStateSize + rows * cols + kFieldRecordSize * count);
    readSavedImage(t.screen, raw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TerminalDisplay display;
    TerminalTransport transport;
    Terminal t(display, transport);
    t.session.debug = in.ConsumeBool();
    t.session.log = in.ConsumeBool();
    t.session.deferredWrite = DeferredWrite(in.ConsumeIntegralInRange<int>(0, 2));
    if (in.ConsumeBool())
        randomState(t, in);

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 17)) {
        case 0:
        case 1:
        case 2: {
            std::vector<uint8_t> msg = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4096));
            t.processScreenMessage(msg);
            break;
        }
        case 3: t.typeChar(in.ConsumeIntegral<uint8_t>()); break;
        case 4: t.keyInsert(); break;
        case 5: t.keyFieldExit(); t.keyFieldExitReleased(); break;
        case 6: in.ConsumeBool() ? t.keyDelete() : t.keyBackspace(); break;
        case 7: in.ConsumeBool() ? t.keyTab() : t.keyBackTab(); break;
        case 8: t.moveCursor(Move(in.ConsumeIntegralInRange<int>(0, 7))); break;
        case 9: t.clickCell(in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()); break;
        case 10: t.sendAid(in.ConsumeIntegralInRange<int>(0, 30), in.ConsumeBool()); break;
        case 11: t.hostUnlock(); break;
        case 12: {
            std::string s = in.ConsumeRandomLengthString(300);
            in.ConsumeBool() ? t.paste(s) : t.pasteInField(s);
            break;
        }
        case 13: {
            CellRect r{in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(),
                       in.ConsumeIntegral<int8_t>()};
            (void)t.copyText(r);
            break;
        }
        case 14: t.keyNewLine(); t.keyReset(); break;
        case 15: t.layoutFields(); t.attn(); t.sysReq(in.ConsumeRandomLengthString(4)); break;
        case 16: performKey(t, KeyAction(in.ConsumeIntegralInRange<int>(0, kKeyActionCount - 1))); break;
        case 17: {
            int row = in.ConsumeIntegral<uint8_t>(), col = in.ConsumeIntegral<uint8_t>();
            if (const Hotspot* h = t.hotspotAt(row, col))
                t.pressHotspot(*h, {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()});
            break;
        }
        }
    }
    return 0;
}
