#pragma once

// Writes a pack of two documents through a template of any bytes: the
// kind comes from the first byte, the template from the rest. A template
// the writer refuses says why; one it takes gives a file that reads back.
// The fuzz target and the test of its kept inputs share it so that the
// test replays exactly what the target does.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "../exchange/xml/xml_test_records.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"

struct TXmlTemplateThrough {
  bool loaded = false;
  bool written = false;
  bool read = false;
  QString error;
};

inline TXmlTemplateThrough WriteThroughTemplate(const QByteArray& input, const QString& folder) {
  TXmlTemplateThrough r;
  if (input.isEmpty()) return r;
  const std::vector<int> kinds = XmlTest::Kinds();
  const int kind = kinds[size_t(static_cast<unsigned char>(input[0])) % kinds.size()];
  const QString path = QDir(folder).filePath(XmlKinds::TemplateFile(kind));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return r;
    f.write(input.mid(1));
  }
  TFormatXML w;
  w.SetQuiet(true);
  w.SetOutputFolder(folder);
  r.loaded = w.BeginFile(kind, folder);
  if (!r.loaded) {
    r.error = w.LastError();
    QFile::remove(path);
    return r;
  }
  const XmlTest::TPack p = XmlTest::Pack(kind, 2, 2);
  w.PutRecord(RecType::ZGLV, p.zglv);
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  for (const TRecordNode& d : p.docs) {
    std::vector<const TRecordNode*> stack{&d};
    while (!stack.empty()) {
      const TRecordNode* n = stack.back();
      stack.pop_back();
      w.PutRecord(n->record.Type(), n->record);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    w.EmitDocument();
  }
  r.written = w.FinishFile();
  if (r.written) {
    TFormatXML reader;
    reader.SetQuiet(true);
    r.read = reader.OpenFile(w.FileName());
    while (r.read && reader.NextDocument()) {
    }
    QFile::remove(w.FileName());
  }
  r.error = w.LastError();
  QFile::remove(path);
  return r;
}
