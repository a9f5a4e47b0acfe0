// TXmlTree writes what pugixml saves, byte for byte, for the shapes a
// template of the user's own or a value may bring: mixed content, several
// texts in one element, CDATA holding "]]>", attributes and texts with
// characters to escape, control characters, deep nesting.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <tuple>

#include "exchange/xml/xml_tree.h"

namespace {

std::string SavedByPugi(const pugi::xml_document& dom) {
  std::ostringstream out;
  dom.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string WrittenByTree(const pugi::xml_document& dom) {
  TXmlNames names;
  TXmlTree tree;
  tree.Load(dom, names);
  std::string out;
  TXmlSplice none;
  tree.WriteDocument(names, out, none);
  return out;
}

struct TParsedCase {
  const char* name;
  const char* xml;
};

class XmlTreeWritesAsPugi : public ::testing::TestWithParam<TParsedCase> {};

TEST_P(XmlTreeWritesAsPugi, ParsedDocument) {
  pugi::xml_document dom;
  ASSERT_TRUE(dom.load_string(GetParam().xml, pugi::parse_default | pugi::parse_declaration));
  EXPECT_EQ(WrittenByTree(dom), SavedByPugi(dom));
}

std::string Deep(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e" + std::to_string(i) + ">";
  s += "<leaf>x</leaf><empty/>";
  for (int i = depth - 1; i >= 0; --i) s += "</e" + std::to_string(i) + ">";
  return s;
}

const std::string kDeep = "<r>" + Deep(40) + "<after/></r>";

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTreeWritesAsPugi,
    ::testing::Values(
        TParsedCase{"declaration", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a><b>1</b><c/></a>"},
        TParsedCase{"mixed", "<a>t1<k>v</k>t2<z/><w><in><deep/></in>tail</w></a>"},
        TParsedCase{"textBetweenElements", "<a><b/>middle<c><d>x</d></c>end</a>"},
        TParsedCase{"cdata", "<a><c><![CDATA[x]]]]><![CDATA[>y]]></c><d><![CDATA[]]></d><e><![CDATA[a]]>t</e></a>"},
        TParsedCase{"escapes", "<a x=\"&amp;&lt;&gt;&quot;'&#9;&#10;&#13;&#1;\">&amp;&lt;&gt;\"'&#9;&#10;&#13;&#1;&#31;</a>"},
        TParsedCase{"attributes", "<a one=\"1\" two=\"\"><b c=\"d\"/><e f=\"g\">h</e></a>"},
        TParsedCase{"cp1251", "<\xd4\xe0\xe9\xeb><\xc8\xec\xff>\xc0\xc1\xff</\xc8\xec\xff></\xd4\xe0\xe9\xeb>"},
        TParsedCase{"deep", kDeep.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

// Shapes no parser gives: texts side by side, as two puts into one element
// leave them, and an empty text.
TEST(XmlTreeWritesAsPugi, TextsSideBySide) {
  pugi::xml_document dom;
  pugi::xml_node a = dom.append_child("a");
  pugi::xml_node q = a.append_child("q");
  q.append_child(pugi::node_pcdata).set_value("first & ");
  q.append_child(pugi::node_pcdata).set_value("second");
  pugi::xml_node r = a.append_child("r");
  r.append_child(pugi::node_pcdata).set_value("x");
  r.append_child("s");
  r.append_child(pugi::node_pcdata).set_value("y");
  a.append_child("t").append_child(pugi::node_pcdata).set_value("");
  EXPECT_EQ(WrittenByTree(dom), SavedByPugi(dom));
}

// Pruning drops empty texts and the elements left empty, but the ones
// marked to keep; bytes after a zero byte are not part of a text.
TEST(XmlTree, PruneAndTexts) {
  pugi::xml_document dom;
  ASSERT_TRUE(dom.load_string("<a><b><c/><d/></b><e>1</e><f><g/></f><h/></a>"));
  TXmlNames names;
  TXmlTree tree;
  tree.Load(dom, names);
  const int a = tree.FirstChild(TXmlTree::Root());
  const int b = tree.Child(a, names.Id("b"));
  tree.AppendText(tree.Child(b, names.Id("d")), "x\0y", 3);
  tree.AppendText(tree.Child(a, names.Id("h")), "\0y", 2);
  tree.SetKeep(tree.Child(tree.Child(a, names.Id("f")), names.Id("g")));
  tree.Prune(a);
  std::string out;
  TXmlSplice none;
  tree.WriteDocument(names, out, none);
  EXPECT_EQ(out, "<a>\n\t<b>\n\t\t<d>x</d>\n\t</b>\n\t<e>1</e>\n\t<f>\n\t\t<g />\n\t</f>\n</a>\n");
}

// A subtree that stands in one run is copied by shifting the run: the copy
// must be the one CopyOf makes, node for node, and a subtree that was
// changed (a text put in, a node taken out) must not pass for a run.
struct TRunCase {
  const char* name;
  const char* xml;
  const char* change;  // "", "text" (into the subtree's first child) or "unlink" (its first child)
  bool run;
};

class XmlTreeRuns : public ::testing::TestWithParam<TRunCase> {};

std::string Written(const TXmlTree& tree, int n, const TXmlNames& names) {
  std::string out;
  unsigned indent = 0;
  tree.Write(n, 0, indent, names, out);
  return out;
}

TEST_P(XmlTreeRuns, CopyRunIsCopyOf) {
  const TRunCase& c = GetParam();
  pugi::xml_document dom;
  ASSERT_TRUE(dom.load_string(c.xml));
  TXmlNames names;
  TXmlTree tree;
  tree.Load(dom, names);
  const int root = tree.FirstChild(TXmlTree::Root());
  const int sample = tree.Child(root, names.Id("s"));
  ASSERT_NE(sample, TXmlTree::kNone);
  if (std::string(c.change) == "text") tree.AppendText(tree.FirstChild(sample), "t", 1);
  if (std::string(c.change) == "unlink") tree.Unlink(tree.FirstChild(sample));
  tree.Unlink(sample);
  const int count = tree.RunLength(sample);
  EXPECT_EQ(count != 0, c.run);
  if (!count) return;
  TXmlTree other = tree;
  const int byRun = tree.CopyRun(sample, count);
  const int byCopy = other.CopyOf(other, sample);
  ASSERT_EQ(byRun, byCopy);
  for (int i = 0; i < count; ++i) {
    const TXmlTree::TNode &x = tree.At(byRun + i), &y = other.At(byCopy + i);
    EXPECT_EQ(std::tie(x.name, x.parent, x.first, x.last, x.next, x.prev, x.attr, x.value, x.size, x.type, x.keep),
              std::tie(y.name, y.parent, y.first, y.last, y.next, y.prev, y.attr, y.value, y.size, y.type, y.keep))
        << "node " << i;
  }
  // Both copies go in, the run's is written as the pattern was.
  tree.Append(root, byRun);
  other.Append(root, byCopy);
  EXPECT_EQ(Written(tree, byRun, names), Written(other, byCopy, names));
  EXPECT_EQ(Written(tree, byRun, names), Written(tree, sample, names));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTreeRuns,
    ::testing::Values(TRunCase{"plain", "<r><a/><s><x/><y><z/></y></s><b/></r>", "", true},
                      TRunCase{"attributesAndTexts", "<r><s k=\"1\" l=\"2\"><x m=\"3\">t</x>u<y/></s><b/></r>", "", true},
                      TRunCase{"lastChild", "<r><a/><s><x><y><z/></y></x></s></r>", "", true},
                      TRunCase{"textPutIn", "<r><s><x/><y/></s><b/></r>", "text", false},
                      TRunCase{"nodeTakenOut", "<r><s><x><w/></x><y/></s><b/></r>", "unlink", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
