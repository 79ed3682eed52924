// The objects message: kind frames, each followed by the frames of its kind,
// until a frame 00 00 00.

#include "zep/core/graphics/graphics.h"
#include "zep/core/graphics/messageframes.h"
#include "zep/core/graphics/objecttext.h"

#include "common/text.h"
#include "hostlink/protocol.h"

#include <cstring>

namespace zep::core {

namespace {

using hostlink::kShellFile;
using hostlink::kShellFixedFile;
using hostlink::kShellParameter;
using hostlink::kShellProgram;

// Item and header fields.
struct Placement {
    uint8_t anchorRow = 0, anchorCol = 0, length = 0;
    uint8_t row = 0, col = 0, width = 0;
};

// Offsets inside the frames.
constexpr std::size_t kItemKeyword = 0;
constexpr std::size_t kItemPlacement = 10;
constexpr std::size_t kItemValue = 16;
constexpr std::size_t kFileDescription = 0;
constexpr std::size_t kFileNames = 8;
constexpr std::size_t kFileName = 38;
constexpr std::size_t kMailName = 6;
constexpr std::size_t kImagePlace = 0;
constexpr std::size_t kImageDescription = 3;
constexpr std::size_t kImageNames = 11;
constexpr std::size_t kImageFileName = 41;
constexpr std::size_t kDefinitionNames = 0;
constexpr std::size_t kDefinitionPlace = 30;
constexpr std::size_t kDefinitionDescription = 33;
constexpr std::size_t kDefinitionFileName = 41;
constexpr std::size_t kDefinitionCount = 33;
constexpr std::size_t kDefinitionCountDigits = 3;
constexpr std::size_t kDefinitionText = 36;
constexpr std::size_t kWordVariable = 3;
constexpr std::size_t kChartName1 = 3;
constexpr std::size_t kChartValue = 13;
constexpr std::size_t kChartName2 = 16;
constexpr std::size_t kColumnName = 3;

constexpr const char* kWebPicture = "web.gif";
constexpr const char* kMailPicture = "email.gif";
constexpr const char* kShellPicture = "shell.gif";
constexpr const char* kWordPicture = "word.gif";
constexpr const char* kChartPicture = "chart.gif";
constexpr const char* kExcelPicture = "excel.gif";

// Where a picture goes: row, column, width in cells.
struct Place {
    uint8_t row = 0, col = 0, width = 0;
};

Place place(const MessageFrames& f, std::size_t at) { return {f.byte(at), f.byte(at + 1), f.byte(at + 2)}; }

Placement placement(const MessageFrames& f, std::size_t at)
{
    return {f.byte(at), f.byte(at + 1), f.byte(at + 2), f.byte(at + 3), f.byte(at + 4), f.byte(at + 5)};
}

// Three host digits, blanks around them allowed; 0 when they are not a number.
int rowCount(const std::string& digits)
{
    std::string_view d = trim(digits);
    if (d.empty())
        return 0;
    int n = 0;
    for (char c : d) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

class ObjectReader {
public:
    ObjectReader(GraphicsLayer& layer, FrameChannel& link, const Screen& screen, std::span<const uint8_t, 256> tab)
        : layer_(layer), f_(link, layer.frame_, tab), screen_(screen), table_(layer.objects_),
          leftOut_(layer.leftOut_)
    {
    }

    // False when the connection was lost.
    bool read();
    void commit()
    {
        layer_.objects_ = std::move(table_);
        layer_.leftOut_ = std::move(leftOut_);
        layer_.display_.objectsChanged(layer_.objects_);
    }

private:
    bool kind(const std::string& code);
    bool web();
    bool shell();
    bool mail();
    bool image();
    bool word();
    bool chart();
    bool excel();

    // The fetch of the file a frame describes at description, the names at names
    // (count of them) and the file name from fileName to the frame's end; declined
    // when the object was left out.
    FetchResult fetch(std::size_t description, std::size_t names, int count, std::size_t fileName, bool wanted);
    bool sendRequest(const Placement& p);
    std::string picture(const char* file) const { return layer_.interne_ + file; }
    std::string value(int row, int col, int length) const { return screenValue(screen_, row, col, length); }
    // The WOR, CHA or EXC object of this screen: its slot, -1 when there is none
    // yet, -2 when it was left out.
    int documentSlot(std::string_view kind) const
    {
        int slot = table_.findKind(kind);
        return slot >= 0 ? slot : leftOut_.count(kind) ? -2 : -1;
    }
    int newDocumentSlot(std::string_view kind)
    {
        int slot = table_.takeSlot(kind, 0, 0);
        if (slot < 0)
            leftOut_.insert(std::string(kind));
        return slot;
    }
    // A chart's or a spreadsheet's definition frame: its place, its row count and
    // its target, on the object in slot.
    GraphicObject& defineDocument(int slot, const char* pictureFile)
    {
        Place p = place(f_, kDefinitionPlace);
        GraphicObject& o = table_[slot];
        o.pictureFile = picture(pictureFile);
        o.row = p.row;
        o.col = p.col;
        o.widthCols = p.width;
        o.dataRowCount = rowCount(f_.text(kDefinitionCount, kDefinitionCountDigits));
        o.target = cp1252ToUtf8(f_.rest(kDefinitionText));
        o.hint = std::string(kHintText);
        return o;
    }

    GraphicsLayer& layer_;
    MessageFrames f_;
    const Screen& screen_;
    ObjectTable table_;
    std::set<std::string, std::less<>> leftOut_;
};

bool ObjectReader::read()
{
    if (f_.next(hostlink::kKindFrameCapacity) <= 0)
        return false;
    auto is = [&](const uint8_t (&code)[3]) { return std::memcmp(f_.at(0), code, sizeof code) == 0; };
    if (is(hostlink::kObjectsEnd) || is(hostlink::kObjectsReset)) {
        table_.reset();
        leftOut_.clear();
        if (is(hostlink::kObjectsEnd))
            return true;
        if (f_.next(hostlink::kKindFrameCapacity) < 0)
            return false;
    }
    while (!is(hostlink::kObjectsEnd)) {
        if (!kind(upperCp1252(f_.text(0, hostlink::kKindFrameCapacity))))
            return false;
        if (f_.next(hostlink::kKindFrameCapacity) < 0)
            return false;
    }
    return true;
}

bool ObjectReader::kind(const std::string& code)
{
    if (code == kKindWeb)
        return web();
    if (code == kKindShell)
        return shell();
    if (code == kKindMail)
        return mail();
    if (code == kKindImage)
        return image();
    if (code == kKindWord)
        return word();
    if (code == kKindChart)
        return chart();
    if (code == kKindExcel)
        return excel();
    return true;
}

FetchResult ObjectReader::fetch(std::size_t description, std::size_t names, int count, std::size_t fileName,
                                bool wanted)
{
    std::vector<std::string> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(f_.name(names + std::size_t(i) * hostlink::kHostNameSize));
    parts.push_back(f_.rest(fileName));
    FileDescription d = readFileDescription(f_.at(description));
    if (wanted)
        return layer_.fetch_.fetch(f_.link(), parts, d);
    DeclineFetch decline;
    return decline.fetch(f_.link(), parts, d);
}

bool ObjectReader::sendRequest(const Placement& p)
{
    std::vector<uint8_t> text = requestText(screen_, p.anchorRow, p.anchorCol, p.length);
    // A failed send shows up in the next receive.
    f_.link().send(text.data(), int(text.size()));
    return true;
}

bool ObjectReader::web()
{
    if (f_.next(hostlink::kWebHeaderCapacity) < 0)
        return false;
    Placement p = placement(f_, 0);
    std::string url = value(p.anchorRow, p.anchorCol, p.length);
    if (url.empty())
        return true;
    int slot = table_.takeSlot(kKindWeb, p.anchorRow, p.anchorCol);
    if (slot < 0)
        return true;
    GraphicObject& o = table_[slot];
    o.pictureFile = picture(kWebPicture);
    o.row = p.row;
    o.col = p.col;
    o.widthCols = p.width;
    o.target = cp1252ToUtf8(url);
    o.hint = std::string(kHintText) + "\n" + o.target;
    table_.show(slot);
    return true;
}

bool ObjectReader::shell()
{
    std::vector<std::pair<std::string_view, std::string>> pairs;
    Placement last;
    for (;;) {
        int n = f_.next(hostlink::kMessageCapacity);
        if (n < 0)
            return false;
        if (n < hostlink::kMinItemFrame)
            break;
        std::string keyword = f_.name(kItemKeyword);
        Placement p = placement(f_, kItemPlacement);
        last = p;
        if (keyword == kShellFile || keyword == kShellFixedFile) {
            if (keyword == kShellFile)
                sendRequest(p);
            int m = f_.next(hostlink::kMessageCapacity);
            if (m < 0)
                return false;
            if (m < hostlink::kMinFileFrame) {
                pairs.clear();
                continue;
            }
            FetchResult r = fetch(kFileDescription, kFileNames, 3, kFileName, true);
            if (!r.connected)
                return false;
            pairs.emplace_back(kShellFile, r.path);
        } else if (keyword == kShellProgram || keyword == kShellParameter) {
            pairs.emplace_back(keyword == kShellProgram ? kShellProgram : kShellParameter, cp1252ToUtf8(f_.rest(kItemValue)));
        }
    }
    if (pairs.empty()) {
        int slot = table_.find(kKindShell, last.anchorRow, last.anchorCol);
        if (slot >= 0)
            table_.hide(slot);
        return true;
    }
    int slot = table_.takeSlot(kKindShell, last.anchorRow, last.anchorCol);
    if (slot < 0)
        return true;
    GraphicObject& o = table_[slot];
    o.pictureFile = picture(kShellPicture);
    o.row = last.row;
    o.col = last.col;
    o.widthCols = last.width;
    o.target.clear();
    o.program.clear();
    o.parameters.clear();
    for (auto& [keyword, text] : pairs) {
        if (keyword == kShellFile)
            o.target = text;
        else if (keyword == kShellProgram)
            o.program = text;
        else
            o.parameters = text;
    }
    o.hint = std::string(kHintText);
    table_.show(slot);
    return true;
}

bool ObjectReader::mail()
{
    std::vector<std::pair<std::string, std::string>> items;
    Placement first;
    for (;;) {
        int n = f_.next(hostlink::kMailItemCapacity);
        if (n < 0)
            return false;
        if (n < hostlink::kMinItemFrame)
            break;
        Placement p = placement(f_, 0);
        if (items.empty())
            first = p;
        items.emplace_back(upperCp1252(f_.name(kMailName)), value(p.anchorRow, p.anchorCol, p.length));
    }
    std::string target = mailTarget(items);
    if (target.empty()) {
        int slot = table_.find(kKindMail, first.anchorRow, first.anchorCol);
        if (slot >= 0)
            table_.hide(slot);
        return true;
    }
    int slot = table_.takeSlot(kKindMail, first.anchorRow, first.anchorCol);
    if (slot < 0)
        return true;
    GraphicObject& o = table_[slot];
    o.pictureFile = picture(kMailPicture);
    o.row = first.row;
    o.col = first.col;
    o.widthCols = first.width;
    o.target = cp1252ToUtf8(target);
    o.hint = std::string(kHintText);
    table_.show(slot);
    return true;
}

bool ObjectReader::image()
{
    if (f_.next(hostlink::kImageHeaderCapacity) < 0)
        return false;
    Placement p = placement(f_, 0);
    sendRequest(p);
    int n = f_.next(hostlink::kMessageCapacity);
    if (n < 0)
        return false;
    if (n < hostlink::kMinFileFrame)
        return true;
    int slot = table_.takeSlot(kKindImage, p.anchorRow, p.anchorCol);
    FetchResult r = fetch(kImageDescription, kImageNames, 3, kImageFileName, slot >= 0);
    if (!r.connected)
        return false;
    if (slot < 0)
        return true;
    Place at = place(f_, kImagePlace);
    GraphicObject& o = table_[slot];
    o.row = at.row;
    o.col = at.col;
    o.widthCols = at.width;
    o.pictureFile = r.path;
    table_.show(slot);
    return true;
}

bool ObjectReader::word()
{
    int slot = documentSlot(kKindWord);
    if (slot == -1) {
        int n = f_.next(hostlink::kMessageCapacity);
        if (n < 0)
            return false;
        if (n < hostlink::kMinFileFrame)
            return true;
        slot = newDocumentSlot(kKindWord);
        Place p = place(f_, kDefinitionPlace);
        FetchResult r = fetch(kDefinitionDescription, kDefinitionNames, 3, kDefinitionFileName, slot >= 0);
        if (!r.connected)
            return false;
        if (slot >= 0) {
            GraphicObject& o = table_[slot];
            o.pictureFile = picture(kWordPicture);
            o.row = p.row;
            o.col = p.col;
            o.widthCols = p.width;
            o.target = r.path;
            o.hint = std::string(kHintText);
            table_.show(slot);
        }
    }
    if (f_.next(hostlink::kMessageCapacity) < 0)
        return false;
    if (slot < 0)
        return true;
    Placement p = placement(f_, 0);
    GraphicObject& o = table_[slot];
    o.addDataLine(wordLine(f_.rest(kWordVariable), value(p.anchorRow, p.anchorCol, p.length)));
    o.anchorRow = p.anchorRow;
    o.anchorCol = p.anchorCol;
    return true;
}

bool ObjectReader::chart()
{
    int slot = documentSlot(kKindChart);
    if (slot == -1) {
        if (f_.next(hostlink::kMessageCapacity) < 0)
            return false;
        slot = newDocumentSlot(kKindChart);
        if (slot >= 0) {
            defineDocument(slot, kChartPicture);
            table_.show(slot);
        }
    }
    if (f_.next(hostlink::kMessageCapacity) < 0)
        return false;
    if (slot < 0)
        return true;
    Placement label = placement(f_, 0);
    Placement val = placement(f_, kChartValue);
    std::string name1 = f_.name(kChartName1), name2 = f_.name(kChartName2);
    GraphicObject& o = table_[slot];
    for (int i = 0; i < o.dataRowCount; ++i) {
        std::string l = value(label.anchorRow + i, label.anchorCol, label.length);
        std::string v = value(val.anchorRow + i, val.anchorCol, val.length);
        if (l.empty() || v.empty())
            break;
        o.addDataLine(chartLine(name1, l, name2, v));
    }
    o.anchorRow = label.anchorRow;
    o.anchorCol = label.anchorCol;
    return true;
}

bool ObjectReader::excel()
{
    int slot = documentSlot(kKindExcel);
    if (slot == -1) {
        if (f_.next(hostlink::kMessageCapacity) < 0)
            return false;
        slot = newDocumentSlot(kKindExcel);
        if (slot >= 0) {
            GraphicObject& o = defineDocument(slot, kExcelPicture);
            if (o.target.empty()) {
                std::string folder = layer_.downloadFolder_;
                for (int i = 0; i < 3 && !folder.empty(); ++i) {
                    std::string name = f_.name(kDefinitionNames + std::size_t(i) * hostlink::kHostNameSize);
                    if (!confinedHostName(name))
                        folder.clear();
                    else if (!name.empty())
                        folder.append("/").append(hostNameToPath(name));
                }
                o.target = folder;
            }
            table_.show(slot);
        }
    }
    struct Column {
        Placement at;
        std::string name;
    };
    std::vector<Column> columns;
    for (;;) {
        int n = f_.next(hostlink::kMessageCapacity);
        if (n < 0)
            return false;
        if (n < hostlink::kMinColumnFrame)
            break;
        columns.push_back({placement(f_, 0), excelColumnName(f_.text(kColumnName, hostlink::kHostNameSize))});
    }
    if (slot < 0 || columns.empty())
        return true;
    GraphicObject& o = table_[slot];
    for (int i = 0; i < o.dataRowCount; ++i) {
        std::vector<std::pair<std::string, std::string>> cells;
        for (const Column& c : columns) {
            std::string text = value(c.at.anchorRow + i, c.at.anchorCol, c.at.length);
            if (text.empty())
                return true;
            cells.emplace_back(c.name, std::move(text));
        }
        o.addDataLine(excelLine(cells));
    }
    return true;
}

// ---- GraphicsLayer ----

bool GraphicsLayer::handleObjectMessage(FrameChannel& link, const Screen& screen, std::span<const uint8_t, 256> tabhote)
{
    ObjectReader reader(*this, link, screen, tabhote);
    if (!reader.read())
        return false;
    reader.commit();
    return true;
}

} // namespace zep::core
