#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "reader/xml.h"
#include "support/fixture.h"

namespace kel_test {
namespace {

// NodeText reads common shapes in place; it must give exactly what xmlNodeGetContent gives.
void ExpectSameAsLibxml(const xmlNode* node, int& checked) {
    for (; node != nullptr; node = node->next) {
        const kel::NodeText text(node);
        const kel::XmlString reference(xmlNodeGetContent(node));
        ASSERT_EQ(static_cast<bool>(text), reference != nullptr) << node->type;
        if (reference) {
            EXPECT_STREQ(text.get(), kel::AsChars(reference.get())) << node->type;
        }
        ++checked;
        if (node->type != XML_ENTITY_REF_NODE) ExpectSameAsLibxml(node->children, checked);
    }
}

TEST(NodeText, MatchesXmlNodeGetContentOnEveryNodeKind) {
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE r [ <!ENTITY e "1,2"> ]>
<r><a>text</a><b/><c><![CDATA[7,8]]></c><d>x<!-- c -->y</d><e>&e;</e><f>&e;,3</f>
<g><?pi data?><?empty?><!----></g><h><i>1</i><i>2</i></h><j>a<![CDATA[b]]></j></r>)";
    const kel::XmlDocument doc(
            xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "t.xml", nullptr, 0));
    ASSERT_TRUE(doc);
    int checked = 0;
    ExpectSameAsLibxml(xmlDocGetRootElement(doc.get()), checked);
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace kel_test
