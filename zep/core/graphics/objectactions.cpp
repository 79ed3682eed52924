#include "zep/core/graphics/objectactions.h"

#include "common/shell.h"
#include "common/text.h"

namespace zep::core {

namespace {

constexpr std::string_view kDocrun = "/interne/docrun";
constexpr std::string_view kVariableSeparator = "||";

std::string startsDocument(std::string_view head, const GraphicObject& o, std::string_view tail)
{
    std::string xml(head);
    for (const std::string& line : o.dataLines)
        xml += line;
    return xml + std::string(tail);
}

ObjectAction documentAction(char letter, std::string xml, const std::string& programFolder)
{
    ObjectAction a;
    if (xml.empty())
        return a;
    a.kind = ObjectAction::Kind::Document;
    a.commandText = std::string(1, letter) + " " + xml;
    a.argv = {programFolder + std::string(kDocrun), std::string(1, letter), cp1252ToUtf8(xml)};
    return a;
}

} // namespace

std::string wordDocument(const GraphicObject& o)
{
    if (o.dataLines.empty())
        return {};
    std::string xml = "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?>";
    xml += "<Word Visible=\"True\">";
    xml += "<?NewDocument Template=\"" + utf8ToCp1252(o.target) + "\"?>";
    for (const std::string& raw : o.dataLines) {
        std::string_view line = trimRight(raw);
        std::size_t cut = line.find(kVariableSeparator);
        std::string_view name = line.substr(0, cut);
        std::string_view value = cut == std::string_view::npos ? std::string_view() : line.substr(cut + 2);
        xml += "<Variable Name=\"" + std::string(name) + "\">" + std::string(value) + "</Variable>";
    }
    return xml + "</Word>";
}

std::string chartDocument(const GraphicObject& o)
{
    if (o.dataLines.empty())
        return {};
    return startsDocument("<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"yes\"?><Graph><Style>Pie</Style>"
                          "<Title>Test Graph</Title><MarksStyle>LabelPercent</MarksStyle>"
                          "<Axis><AxisVisible>Yes</AxisVisible><LeftAxisTitle>Axe Vertical</LeftAxisTitle>"
                          "<BottomAxisTitle>Axe Horizontal</BottomAxisTitle></Axis>"
                          "<BorderStyle>Sizeable</BorderStyle>"
                          "<Top>Screen.Center</Top><Left>Screen.Center</Left>",
                          o, "</Graph>");
}

std::string excelDocument(const GraphicObject& o)
{
    if (o.dataLines.empty())
        return {};
    return startsDocument("<?xml version=\"1.0\"?><Excel><?AddDocument ?>", o, "</Excel>");
}

std::string webUrl(const std::string& target)
{
    std::string head = upperCp1252(std::string_view(target).substr(0, 8));
    if (head.starts_with("HTTP://") || head.starts_with("HTTPS://"))
        return target;
    return "http://" + target;
}

std::vector<std::string> shellCommand(const GraphicObject& o)
{
    std::vector<std::string> argv{std::string(trim(o.program))};
    if (o.target.empty())
        return argv;
    for (std::string& word : splitCommandLine(o.parameters))
        argv.push_back(std::move(word));
    argv.push_back(o.target);
    return argv;
}

ObjectAction actionFor(const GraphicObject& o, const std::string& programFolder)
{
    ObjectAction a;
    if (o.kind == kKindWord)
        return documentAction('w', wordDocument(o), programFolder);
    if (o.kind == kKindChart)
        return documentAction('c', chartDocument(o), programFolder);
    if (o.kind == kKindExcel)
        return documentAction('e', excelDocument(o), programFolder);
    if (o.kind == kKindWeb) {
        a.kind = ObjectAction::Kind::Open;
        a.target = webUrl(o.target);
    } else if (o.kind == kKindMail) {
        a.kind = ObjectAction::Kind::Open;
        a.target = o.target;
    } else if (o.kind == kKindShell) {
        if (!trim(o.program).empty()) {
            a.kind = ObjectAction::Kind::Run;
            a.argv = shellCommand(o);
        } else if (!o.target.empty()) {
            a.kind = ObjectAction::Kind::Open;
            a.target = o.target;
        }
    }
    return a;
}

} // namespace zep::core
