#include "docbridge/xmlreader/comxml.h"

#include <gtest/gtest.h>

#include <string>

using namespace zep;

namespace {

std::string attrs(const TCOMXMLNode& n)
{
    std::string s;
    for (int i = 0; i < n.AttributeCount(); ++i)
        s += (i ? "," : "") + n.Attribute(i).Name() + "=" + n.Attribute(i).Value();
    return s;
}

// Records every event as a short line: "(" start, "<" element start, ">" element
// end, "?" processing instruction, ")" end.
struct Trace {
    TCOMXML reader;
    std::string log;
    Trace()
    {
        reader.OnDocumentStart = [this](TCOMXMLDocument&) { log += "(|"; };
        reader.OnElementStart = [this](TCOMXMLDocument&, TCOMXMLElement& e) {
            log += "<" + e.Name() + "[" + attrs(e) + "]|";
        };
        reader.OnElementEnd = [this](TCOMXMLDocument&, TCOMXMLElement& e) {
            log += ">" + e.Name() + "[" + attrs(e) + "]'" + e.Text() + "'|";
        };
        reader.OnProcessingInstructionEnd = [this](TCOMXMLDocument&, TCOMXMLProcessingInstruction& p) {
            log += "?" + p.Name() + "[" + attrs(p) + "]|";
        };
        reader.OnDocumentEnd = [this](TCOMXMLDocument&) { log += ")"; };
    }
};

struct EventCase {
    const char* what;
    const char* xml;
    const char* events;
};

const EventCase kEventCases[] = {
    {"attributes only at element end", "<Word Visible=\"True\"></Word>",
     "(|<Word[]|>Word[Visible=True]''|)"},
    {"word document as the terminal writes it",
     "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?><Word Visible=\"True\">"
     "<?NewDocument Template=\"/home/a b/modèle.dot\"?><Variable Name=\"NOM\">Dupont</Variable>"
     "<Variable Name=\"VIDE\"></Variable></Word>",
     "(|?xml[version=1.0,encoding=ISO-8859-1]|<Word[]|?NewDocument[Template=/home/a b/modèle.dot]|"
     "<Variable[]|>Variable[Name=NOM]'Dupont'|<Variable[]|>Variable[Name=VIDE]''|>Word[Visible=True]''|)"},
    {"processing instruction without attribute", "<Excel><?AddDocument ?></Excel>",
     "(|<Excel[]|?AddDocument[]|>Excel[]''|)"},
    {"ampersand is plain text", "<a><Label>R&D</Label></a>", "(|<a[]|<Label[]|>Label[]'R&D'|>a[]''|)"},
    {"references are not replaced", "<a x=\"&lt;\">&amp;</a>", "(|<a[]|>a[x=&lt;]'&amp;'|)"},
    {"element text keeps only its first line", "<a>  first line \n second</a>", "(|<a[]|>a[]'first line '|)"},
    {"empty element and nesting order", "<g><d><l>x</l><v>1</v></d><e/></g>",
     "(|<g[]|<d[]|<l[]|>l[]'x'|<v[]|>v[]'1'|>d[]''|<e[]|>e[]''|>g[]''|)"},
    {"blanks and line ends inside tags", "<a  b = \"1\"\n c=\"2\" ></a >", "(|<a[]|>a[b=1,c=2]''|)"},
    {"value taken as it stands", "<a b=\"x > y 'z' <\"/>", "(|<a[]|>a[b=x > y 'z' <]''|)"},
    {"comment and document type raise nothing",
     "<!DOCTYPE g SYSTEM \"g.dtd\" [ <!ENTITY e \"v\"> ]>\r\n<!-- c -->\r\n<g><!-- in --></g>\r\n",
     "(|<g[]|>g[]''|)"},
    {"underscore names, case kept", "<_Vanta_1><x1/></_Vanta_1>", "(|<_Vanta_1[]|<x1[]|>x1[]''|>_Vanta_1[]''|)"},
};

TEST(ComXml, EventsInOrder)
{
    for (const auto& c : kEventCases) {
        Trace t;
        EXPECT_TRUE(t.reader.Read("_Test", c.xml)) << c.what << ": " << t.reader.LastError().what();
        EXPECT_EQ(t.log, c.events) << c.what;
    }
}

struct ErrorCase {
    const char* what;
    const char* xml;
    const char* message;
    const char* events; // raised before the error
};

const ErrorCase kErrorCases[] = {
    {"unquoted attribute", "<a>\n <b c=1/></a>",
     "Invalid token \"1\" in line # 2, \" <b c=1/></a>\" at position 7. Attribute value must start with a \" "
     "in document: _Test",
     "(|<a[]|<b[]|"},
    {"unquoted entity value", "<!DOCTYPE a [<!ENTITY e v>]><a/>",
     "Invalid token \"v\" in line # 1, \"<!DOCTYPE a [<!ENTITY e v>]><a/>\" at position 25. Entity value must "
     "start with a \" in document: _Test",
     "(|"},
    {"slash not followed by >", "<a/ >",
     "Invalid token \" \" in line # 1, \"<a/ >\" at position 4. Character \">\" requested.\" in document: _Test",
     "(|<a[]|"},
    {"end tag of another element", "<a><b></a></b>",
     "Invalid token \"a\" in line # 1, \"<a><b></a></b>\" at position 9. Closing Element tag invalid. in "
     "document: _Test",
     "(|<a[]|<b[]|"},
    {"end tag names are case-sensitive", "<a></A>",
     "Invalid token \"A\" in line # 1, \"<a></A>\" at position 6. Closing Element tag invalid. in document: _Test",
     "(|<a[]|"},
    {"second root element", "<a/><b/>",
     "Invalid token \"b\" in line # 1, \"<a/><b/>\" at position 6. Invalid State in document: _Test",
     "(|<a[]|>a[]''|"},
    {"root not closed", "<a><b>x</b>\n",
     "Invalid token \"\" in line # 1, \"<a><b>x</b>\" at position 12. Root Element not closed in document: _Test",
     "(|<a[]|<b[]|>b[]'x'|"},
    {"empty document", "", "Invalid token \"\" in line # 1, \"\" at position 1. Root Element not closed in document: _Test",
     "(|"},
    {"text before the root", "x<a/>",
     "Invalid token \"x\" in line # 1, \"x<a/>\" at position 1.  in document: _Test", "(|"},
    {"text after the root", "<a/>\n  y",
     "Invalid token \"y\" in line # 2, \"  y\" at position 3.  in document: _Test", "(|<a[]|>a[]''|"},
    {"lower-than in a value begins markup", "<a><v>1<2</v></a>",
     "Invalid token \"2\" in line # 1, \"<a><v>1<2</v></a>\" at position 9.  in document: _Test",
     "(|<a[]|<v[]|"},
    {"attribute without value", "<a b></a>",
     "Invalid token \">\" in line # 1, \"<a b></a>\" at position 5.  in document: _Test", "(|<a[]|"},
    {"unterminated attribute value", "<a b=\"x",
     "Invalid token \"\" in line # 1, \"<a b=\"x\" at position 8. Root Element not closed in document: _Test",
     "(|<a[]|"},
};

TEST(ComXml, ErrorMessagesWithLineAndPosition)
{
    for (const auto& c : kErrorCases) {
        Trace t;
        EXPECT_FALSE(t.reader.Read("_Test", c.xml)) << c.what;
        EXPECT_STREQ(t.reader.LastError().what(), c.message) << c.what;
        EXPECT_EQ(t.log, c.events) << c.what;
    }
}

TEST(ComXml, ErrorFieldsAndThrowingForm)
{
    TCOMXML reader;
    try {
        reader.ReadOrThrow("_VantaChart", "<Graph>\r\n<Value>1</Valeur>\r\n</Graph>");
        FAIL() << "no error raised";
    } catch (const ECOMXMLParseError& e) {
        EXPECT_EQ(e.token, "V");
        EXPECT_EQ(e.line, 2);
        EXPECT_EQ(e.lineText, "<Value>1</Valeur>");
        EXPECT_EQ(e.position, 11);
        EXPECT_EQ(e.reason, kReasonClosingTag);
        EXPECT_EQ(e.documentName, "_VantaChart");
    }
}

TEST(ComXml, NodesAndDocumentsAreKeptUntilCleared)
{
    TCOMXML reader;
    ASSERT_TRUE(reader.Read("one", "<g a=\"1\" b=\"2\">t<c/>u</g>"));
    ASSERT_FALSE(reader.Read("two", "<g>"));
    ASSERT_EQ(reader.DocumentCount(), 2u);
    const TCOMXMLElement* root = reader.Document(0).Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "t");
    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_EQ(root->Children()[1]->Parent(), root);
    ASSERT_NE(root->FindAttribute("b"), nullptr);
    EXPECT_EQ(root->FindAttribute("b")->Value(), "2");
    EXPECT_EQ(reader.Document(1).Name(), "two");
    reader.Clear();
    EXPECT_EQ(reader.DocumentCount(), 0u);
}

TEST(ComXml, HandlerExceptionStopsReading)
{
    TCOMXML reader;
    int ends = 0;
    reader.OnElementEnd = [&](TCOMXMLDocument&, TCOMXMLElement& e) {
        ++ends;
        if (e.Name() == "Value")
            throw std::runtime_error("bad number");
    };
    EXPECT_THROW(reader.Read("_VantaChart", "<g><Value>x</Value><Label>y</Label></g>"), std::runtime_error);
    EXPECT_EQ(ends, 1);
}

TEST(ComXml, DeepNestingNeedsNoRecursion)
{
    std::string xml;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    TCOMXML reader;
    int ends = 0;
    reader.OnElementEnd = [&](TCOMXMLDocument&, TCOMXMLElement&) { ++ends; };
    EXPECT_TRUE(reader.Read("deep", xml));
    EXPECT_EQ(ends, depth);
}

} // namespace
