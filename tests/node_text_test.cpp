/*
 * Parses small documents in memory and walks their trees, comparing two text readers with
 * libxml2's own functions on each node reached. The walk recurses into children, loops over
 * siblings and adds to a counter shared by the whole walk, so a test can also tell that enough was
 * compared. A last test checks that the library in use has the version of the headers.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <cstdlib>
#include <string>

#include "reader/xml.h"
#include "support/fixture.h"

namespace kel_test {
namespace {

kel::XmlDocument ReadDocument(const std::string& xml) {
    // XML_PARSE_NOENT is left out, so entity references in content stay in the tree as nodes of
    // their own, which the cases below need. A failed parse gives an empty document, so callers
    // test it first.
    return kel::XmlDocument(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "t.xml",
                                          nullptr, XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// NodeText and AttributeText read common shapes in place and assemble the rest themselves; they
// must give exactly what xmlNodeGetContent and xmlGetProp give, null included.
void ExpectSameAsLibxml(const xmlNode* node, int& checked) {
    for (; node != nullptr; node = node->next) {
        const kel::NodeText text(node);
        const kel::XmlString reference(xmlNodeGetContent(node));
        // A failed ASSERT leaves only this call; the calls above it go on with their next sibling.
        ASSERT_EQ(static_cast<bool>(text), reference != nullptr) << node->type;
        if (reference) {
            EXPECT_STREQ(text.get(), kel::AsChars(reference.get())) << node->type;
        }
        ++checked;
        for (const char* name : {"a", "b", "c", "d", "defaulted", "absent"}) {
            const kel::AttributeText value(node, name);
            const kel::XmlString expected(xmlGetProp(node, kel::AsXml(name)));
            ASSERT_EQ(static_cast<bool>(value), expected != nullptr) << name;
            if (expected) {
                EXPECT_STREQ(value.get(), kel::AsChars(expected.get())) << name;
            }
            ++checked;
        }
        // The child pointer of an entity reference leads to the entity's declaration, so
        // descending there would walk into the DTD.
        if (node->type != XML_ENTITY_REF_NODE) ExpectSameAsLibxml(node->children, checked);
    }
}

TEST(NodeText, MatchesXmlNodeGetContentAndXmlGetPropOnEveryNodeKind) {
    // Nested references must expand fully: b="x&nested;y" reads as "x1,2,1,2y".
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE r [
  <!ENTITY e "1,2">
  <!ENTITY nested "&e;,&e;">
  <!ENTITY mixed "x<i>3</i><!-- in entity --><?pi in entity?><![CDATA[4]]>&nested;">
  <!ENTITY empty "">
  <!ENTITY ws "a&#9;b&#10;c">
  <!ENTITY afterEmpty "<a/>7">
  <!ATTLIST r defaulted CDATA "from the DTD">
  <!ATTLIST v defaulted CDATA "&e; kept">
]>
<r a="plain"><a>text</a><b/><c><![CDATA[7,8]]></c><d>x<!-- c -->y</d><e>&e;</e><f>&e;,3</f>
<g><?pi data?><?empty?><!----></g><h><i>1</i><i>2</i></h><j>a<![CDATA[b]]></j>
<k>&mixed;</k><l>&mixed;&mixed;<m>&nested;</m></l><n>&empty;</n><o>&empty;&e;</o>&mixed;&nested;
<p>&ws;&#9;</p><q><!--5--></q><F0>&afterEmpty;</F0><s>&afterEmpty;<a/>&afterEmpty;</s><v a="&ws;" b="&#10;x&ws;" c="&#9;"/>
<v a="&e;" b="x&nested;y" c="" d="&amp;&lt;&#65;" defaulted="given"/><v a="&empty;" b="&empty;&empty;"/>
<v xmlns:p="urn:p" p:a="first" a="second" p:b="&e;" b="x"/><v xmlns:p="urn:p" p:c="only"/>
</r>)";
    const kel::XmlDocument doc = ReadDocument(xml);
    ASSERT_TRUE(doc);
    int checked = 0;
    ExpectSameAsLibxml(xmlDocGetRootElement(doc.get()), checked);
    // Each node adds seven checks, one text and six attribute names, so passing takes at least 29
    // nodes.
    EXPECT_GT(checked, 200);
}

// Without the external subset, references to entities that nothing declares are kept.
TEST(NodeText, ReferencesToUndeclaredEntitiesMatchLibxml) {
    // The SYSTEM identifier makes an undeclared entity no well-formedness error; without it there
    // would be no document to compare.
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE r SYSTEM "elsewhere.dtd" [ <!ENTITY e "5"> ]>
<r><a>&nowhere;</a><b>1&nowhere;2</b><c>&e;&nowhere;</c>&nowhere;<v a="&nowhere;" b="x&nowhere;&e;"/></r>)";
    const kel::XmlDocument doc = ReadDocument(xml);
    ASSERT_TRUE(doc);
    int checked = 0;
    ExpectSameAsLibxml(xmlDocGetRootElement(doc.get()), checked);
    EXPECT_GT(checked, 40);
}

// The walks that NodeText and AttributeText mirror are chosen by the headers' LIBXML_VERSION; the
// libxml2 loaded at run time must be that one.
TEST(NodeText, RunsWithTheLibxml2ItIsBuiltAgainst) {
    // atoi stops at the first non-digit, so a suffix behind the version number is ignored.
    EXPECT_EQ(std::atoi(xmlParserVersion), LIBXML_VERSION)
            << "built against " << LIBXML_DOTTED_VERSION << ", running " << xmlParserVersion;
}

}  // namespace
}  // namespace kel_test
