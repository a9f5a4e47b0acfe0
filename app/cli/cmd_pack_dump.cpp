// kvaris-cli pack dump FILE [--json]: what a pack file holds, record by
// record, as the program reads it: a text pack or an XML pack.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

#include "cli/cli.h"
#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "stage/date_str.h"

namespace {

// The fields a file of this format carries for a record type, in field order.
// An XML pack carries every field of its records.
std::vector<int> ShownFields(int type, TLayoutVersion lv, bool xml = false) {
  // For XML, every catalogue field index from 0 up is returned. For text, the layout of the
  // version gives the fields, unused slots are dropped, and the set removes duplicates and sorts
  // by field index. A record type whose values are not read yields no fields, so only its tag is
  // printed.
  std::set<int> seen;
  if (xml) {
    std::vector<int> all;
    for (int f = 0; f < int(RecordCatalogue::Fields(type).size()); ++f) all.push_back(f);
    return all;
  }
  if (RecordCatalogue::ValuesRead(type))
    for (const TLineField& lf : RecordCatalogue::Layout(type, lv))
      if (lf.kind != TFieldKind::Unused) seen.insert(lf.field);
  return {seen.begin(), seen.end()};
}

// Dates are printed with a dot between their parts.
QString DateText(qint32 packed) { return DateStr::PackedToText(packed, QLatin1Char('.')); }

// A name and a pointer to a string member of TAddressBlock, so one loop prints or serializes every
// address part, both in text and in JSON.
struct TAddressPart {
  const char* name;
  QString TAddressBlock::* member;
};
const TAddressPart kAddressParts[] = {
    {"Region", &TAddressBlock::region},         {"RegionType", &TAddressBlock::regionType},
    {"District", &TAddressBlock::district},     {"DistrictType", &TAddressBlock::districtType},
    {"City", &TAddressBlock::city},             {"CityType", &TAddressBlock::cityType},
    {"Settlement", &TAddressBlock::settlement}, {"SettlementType", &TAddressBlock::settlementType},
    {"Street", &TAddressBlock::street},         {"StreetType", &TAddressBlock::streetType},
    {"House", &TAddressBlock::house},           {"Building", &TAddressBlock::building},
    {"Flat", &TAddressBlock::flat},
};

// Integer kinds print as numbers, reals with the pack's field width and decimals, a type tag as
// the tag of the stored record type, an address as its composed text, and any other kind as its
// string.
QString ValueText(const TRecord& r, int f) {
  switch (r.Kind(f)) {
    case TFieldKind::Int:
    case TFieldKind::Word:
    case TFieldKind::Byte:
      return QString::number(r.Int(f));
    case TFieldKind::Real:
      return TextField::FormatReal(r.Real(f), TPackFile::kRealWidth, TPackFile::kRealDecimals);
    case TFieldKind::Date:
      return DateText(r.Date(f));
    case TFieldKind::TypeTag:
      return RecordCatalogue::Tag(int(r.Int(f)));
    case TFieldKind::Addr:
      return r.Address(f).text;
    default:
      return r.Str(f);
  }
}

// Integer kinds become JSON numbers through double. An address becomes an object with text,
// country, index and every named part, empty ones included. Other kinds fall back to their text.
QJsonValue ValueJson(const TRecord& r, int f) {
  switch (r.Kind(f)) {
    case TFieldKind::Int:
    case TFieldKind::Word:
    case TFieldKind::Byte:
      return double(r.Int(f));
    case TFieldKind::Real:
      return r.Real(f);
    case TFieldKind::Addr: {
      const TAddressBlock& a = r.Address(f);
      QJsonObject o{{"Text", a.text}, {"Country", a.country}, {"Index", a.index}};
      for (const auto& p : kAddressParts) o.insert(QLatin1String(p.name), a.*(p.member));
      return o;
    }
    default:
      return ValueText(r, f);
  }
}

// Reads one pack through TPackFile in Run or TFormatXML in RunXml and writes it as indented text
// or JSON. Both readers share the header, record and output helpers. lv_ and xml_ must be set
// before any record is shown, because ShownFields depends on them.
class TDumper {
public:
  TDumper(TCliContext& ctx, TPackFile& pack) : ctx_(ctx), pack_(pack) {}

  // The tag comes from `type` while the fields come from r.Type(). Indentation is two spaces per
  // depth: at depth 2 the tag gets 4 spaces, fields 6 and address parts 8.
  void Record(const TRecord& r, int type, int depth) {
    const QString pad(depth * 2, QLatin1Char(' '));
    QTextStream& out = ctx_.out();
    out << pad << RecordCatalogue::Tag(type) << '\n';
    const auto defs = RecordCatalogue::Fields(r.Type());
    for (int f : ShownFields(r.Type(), lv_, xml_)) {
      out << pad << "  " << defs[f].name << " = " << ValueText(r, f) << '\n';
      // Address country and index are printed only when non-zero, and named parts only when
      // non-empty.
      if (r.Kind(f) == TFieldKind::Addr) {
        const TAddressBlock& a = r.Address(f);
        if (a.country) out << pad << "    Country = " << a.country << '\n';
        if (a.index) out << pad << "    Index = " << a.index << '\n';
        for (const auto& p : kAddressParts)
          if (!(a.*(p.member)).isEmpty()) out << pad << "    " << p.name << " = " << a.*(p.member) << '\n';
      }
    }
  }

  QJsonObject RecordJson(const TRecord& r, int type) {
    QJsonObject fields;
    const auto defs = RecordCatalogue::Fields(r.Type());
    for (int f : ShownFields(r.Type(), lv_, xml_)) fields.insert(QLatin1String(defs[f].name), ValueJson(r, f));
    return QJsonObject{{"type", RecordCatalogue::Tag(type)}, {"fields", fields}};
  }

  // Walks the children recursively, one depth deeper per level; in JSON a child gets a "records"
  // array only when it has children of its own.
  void Nested(const TRecordNode& node, int depth, QJsonArray* json) {
    for (const auto& c : node.children) {
      if (json) {
        QJsonObject o = RecordJson(c.record, c.record.Type());
        QJsonArray kids;
        Nested(c, depth + 1, &kids);
        if (!kids.isEmpty()) o.insert("records", kids);
        json->append(o);
      } else {
        Record(c.record, c.record.Type(), depth);
        Nested(c, depth + 1, nullptr);
      }
    }
  }

  // The error code and line are read from the pack's current state; a line of 0 or less is treated
  // as unknown and left out of both the message and the JSON entry.
  void Fail(QJsonArray& errors) {
    const int code = pack_.ErrorCode(), line = pack_.ErrorLine();
    const QString text = TTextRecordFile::ErrorText(code);
    ctx_.io.Error(line > 0 ? QStringLiteral("строка %1: ошибка %2: %3").arg(line).arg(code).arg(text)
                           : QStringLiteral("ошибка %1: %2").arg(code).arg(text));
    QJsonObject e{{"code", code}, {"text", text}};
    if (line > 0) e.insert("line", line);
    errors.append(e);
  }

  // A document with its nested records.
  QJsonObject DocumentJson(const TRecordNode& d, int type) {
    QJsonObject o = RecordJson(d.record, type);
    QJsonArray kids;
    Nested(d, 1, &kids);
    if (!kids.isEmpty()) o.insert("records", kids);
    return o;
  }

  // A file that does not open: its errors alone.
  int Refused(QJsonObject& root, const QJsonArray& errors) {
    if (ctx_.json) {
      root.insert("errors", errors);
      ctx_.out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
    }
    return 1;
  }

  // What the file says of itself, then its header records (ZGLV … TIPD),
  // printed or, with --json, returned and put into root.
  template <class TGetRecord>
  QJsonObject Header(QJsonObject& root, const QString& file, const QString& version, int type, int count,
                     TGetRecord getRecord) {
    QJsonObject header;
    if (ctx_.json) {
      root.insert("version", version);
      root.insert("documentType", RecordCatalogue::Tag(type));
      root.insert("documentCount", count);
    } else {
      ctx_.out() << "Файл: " << file << '\n'
                 << "Версия формата: " << version << '\n'
                 << "Тип документов: " << RecordCatalogue::Tag(type) << '\n'
                 << "Документов: " << count << '\n'
                 << '\n';
    }
    // Every type code from ZGLV to TIPD is tried in turn; codes the reader has no record for are
    // skipped.
    for (int t = RecType::ZGLV; t <= RecType::TIPD; ++t) {
      TRecord r;
      if (!getRecord(t, r)) continue;
      if (ctx_.json) header.insert(RecordCatalogue::Tag(t), RecordJson(r, t).value("fields"));
      else Record(r, t, 0);
    }
    return header;
  }

  // The end of a dump: the JSON document when asked for, and the exit status.
  int End(QJsonObject& root, const QJsonObject& header, const QJsonArray& docs, const QJsonArray& errors) {
    if (ctx_.json) {
      root.insert("header", header);
      root.insert("documents", docs);
      if (!errors.isEmpty()) root.insert("errors", errors);
      ctx_.out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
    }
    return errors.isEmpty() ? 0 : 1;
  }

  // OEM conversion and acceptance of an unterminated last line are set before the file is opened.
  int Run(const QString& file) {
    pack_.SetOemConversion(true);
    pack_.SetAcceptUnterminatedLastLine(true);
    QJsonObject root{{"file", file}};
    QJsonArray errors;
    const bool json = ctx_.json;
    QTextStream& out = ctx_.out();
    if (!pack_.OpenRead(file)) {
      Fail(errors);
      return Refused(root, errors);
    }
    // The layout version is fixed from the file's format version before the header is printed.
    lv_ = RecordCatalogue::LayoutOf(pack_.FormatVersion());
    // The version number is split into hundreds and a two-digit remainder: 400 gives "4.00" and
    // 207 gives "2.07".
    const QString versionText = QStringLiteral("%1.%2").arg(pack_.FormatVersion() / 100).arg(
        pack_.FormatVersion() % 100, 2, 10, QLatin1Char('0'));
    const QJsonObject header = Header(root, file, versionText, pack_.DocumentType(), pack_.DocumentCount(),
                                      [this](int t, TRecord& r) { return pack_.GetRecord(t, r); });
    QJsonArray docs;
    int n = 0;
    // Documents are numbered from 1 in the order they are read.
    auto show = [&] {
      ++n;
      const int type = pack_.CurrentDocumentType();
      const TRecordNode& d = pack_.Document();
      if (json) {
        QJsonObject o = DocumentJson(d, type);
        o.insert("line", pack_.DocumentLine());
        docs.append(o);
      } else {
        out << '\n' << "Документ " << n << " (строка " << pack_.DocumentLine() << ")\n";
        Record(d.record, type, 0);
        Nested(d, 1, nullptr);
      }
    };
    while (pack_.ReadDocument()) {
      show();
      // A field that failed to convert: the document is shown, the file is bad.
      if (pack_.Error()) Fail(errors);
    }
    // A line error ends the reading inside a document: what was read of it
    // is shown before the error.
    if (pack_.Error() && pack_.HasDocument() && pack_.CurrentDocumentType() != 0) show();
    // The error that ended the reading is reported after any partial document has been shown.
    if (pack_.Error()) Fail(errors);
    // The pack is closed before the final JSON and exit status are produced.
    pack_.Close();
    return End(root, header, docs, errors);
  }

  // An XML pack: the same output; documents have no line numbers, and the
  // reader's complaints are reported after the documents.
  int RunXml(const QString& file) {
    // Setting xml_ makes ShownFields list every field for the XML records.
    xml_ = true;
    TFormatXML x;
    x.SetQuiet(true);
    QJsonObject root{{"file", file}};
    QJsonArray errors;
    const bool json = ctx_.json;
    QTextStream& out = ctx_.out();
    // Error text may span several lines; each non-empty line becomes its own trimmed message and
    // JSON entry.
    auto fail = [&](const QString& text) {
      for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ctx_.io.Error(line.trimmed());
        errors.append(QJsonObject{{"text", line.trimmed()}});
      }
    };
    if (!x.OpenFile(file)) {
      fail(x.LastError());
      return Refused(root, errors);
    }
    TRecord zglv;
    // The result of GetRecord is not checked; the version text is taken from the ZGLV record's
    // version field.
    x.GetRecord(RecType::ZGLV, zglv);
    const QString versionText = zglv.Str(Zglv::Version);
    const QJsonObject header = Header(root, file, versionText, x.KindCode(), x.DocumentCount(),
                                      [&x](int t, TRecord& r) { return x.GetRecord(t, r); });
    QJsonArray docs;
    int n = 0;
    while (x.NextDocument()) {
      ++n;
      const TRecordNode& d = x.Document();
      if (json) {
        docs.append(DocumentJson(d, d.record.Type()));
      } else {
        out << '\n' << "Документ " << n << '\n';
        Record(d.record, d.record.Type(), 0);
        Nested(d, 1, nullptr);
      }
    }
    // Errors the reader collected while reading are reported only after all documents.
    if (!x.LastError().isEmpty()) fail(x.LastError());
    return End(root, header, docs, errors);
  }

private:
  TCliContext& ctx_;
  TPackFile& pack_;
  TLayoutVersion lv_ = TLayoutVersion::V4;
  bool xml_ = false;
};

}  // namespace

KV_CLI_COMMAND("pack dump", "FILE [--json]", "Содержимое файла пачки (текст или XML)",
               "Показывает версию формата, заголовок пачки и каждый документ с вложенными записями.\n"
               "Файл XML (версия 7.00) читается так же, как при загрузке пачки.\n"
               "При ошибке в файле выводит код и текст ошибки с номером строки и завершается с кодом 1.",
               [](TCliContext& ctx) {
                 const QStringList args = ctx.Positionals(1, 1);
                 TPackFile pack;
                 TDumper dumper(ctx, pack);
                 // The file's content picks the reader: an XML pack goes to RunXml, anything else
                 // to the text reader.
                 return TFormatXML::IsXmlPack(args[0]) ? dumper.RunXml(args[0]) : dumper.Run(args[0]);
               });
