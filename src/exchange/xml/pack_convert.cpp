/*
 * Converts a pack file between its XML and text forms, choosing the direction by whether the input
 * is an XML pack. Each direction reads the header records and every document from the input and
 * writes them into a temporary folder beside the output. It then reads the written file back and
 * lists the input values it no longer holds. Only after that is the file moved to the requested
 * output, which may be a folder or a file path. Text cuts noted while converting are collected
 * into the result.
 */
#include "exchange/xml/pack_convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "exchange/text/text_cut_watch.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/record_diff.h"

namespace {

// Writes the node's record, then its children depth first. The recursive call comes before the &&
// so every child is still written after a failure; the result is false if any write failed.
bool PutNode(TRecordWriter& w, const TRecordNode& n) {
  bool ok = w.PutRecord(n.record.Type(), n.record);
  for (const auto& c : n.children) ok = PutNode(w, c) && ok;
  return ok;
}

QString TextError(const TTextRecordFile& f) {
  const int line = f.ErrorLine();
  const QString text = QStringLiteral("ошибка %1: %2").arg(f.ErrorCode()).arg(TTextRecordFile::ErrorText(f.ErrorCode()));
  // The line prefix is added only when the reader reports a positive line number.
  return line > 0 ? QStringLiteral("строка %1: ").arg(line) + text : text;
}

// What was read from the input, to be compared with the output read back.
struct TSource {
  // Indexed by record type code, so there are PACHK+1 slots; slots that no reader fills stay
  // default.
  TRecord header[RecType::PACHK + 1];
  std::vector<TRecordNode> docs;
};

// The values of the input that the output, read back, does not hold.
QStringList Dropped(const TSource& in, const TSource& out) {
  QStringList lost;
  for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) RecordDiff::Lost(in.header[t], out.header[t], lost);
  for (size_t i = 0; i < in.docs.size(); ++i) {
    // Once the output has fewer documents, only the first missing one's tag is recorded and the
    // loop stops. With 5 input and 3 output documents, index 3 adds one tag.
    if (i >= out.docs.size()) {
      lost << RecordCatalogue::Tag(in.docs[i].record.Type());
      break;
    }
    RecordDiff::Lost(in.docs[i], out.docs[i], lost);
  }
  return lost;
}

TSource ReadBackText(const QString& path) {
  TSource s;
  TPackFile r;
  r.SetOemConversion(true);
  // If the file cannot be opened, the empty source is returned and compared as it is.
  if (!r.OpenRead(path)) return s;
  for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) r.GetRecord(t, s.header[t]);
  while (r.ReadDocument()) s.docs.push_back(r.Document());
  return s;
}

TSource ReadBackXml(const QString& path) {
  TSource s;
  TFormatXML r;
  r.SetQuiet(true);
  if (!r.OpenFile(path)) return s;
  for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) r.GetRecord(t, s.header[t]);
  while (r.NextDocument()) s.docs.push_back(r.Document());
  return s;
}

// The written file moved to where the caller asked.
bool Place(const QString& written, const QString& output, bool overwrite, PackConvert::TResult& r) {
  QString target = output;
  if (QFileInfo(output).isDir()) target = QDir(output).filePath(QFileInfo(written).fileName());
  // The output already names the written file, so there is nothing to move.
  if (QFileInfo(target).absoluteFilePath() == QFileInfo(written).absoluteFilePath()) {
    r.output = target;
    return true;
  }
  // Without overwrite, the new file is deleted and the existing target is kept. With it, the
  // target is removed first because QFile::rename does not replace an existing file.
  if (QFileInfo::exists(target)) {
    if (!overwrite) {
      QFile::remove(written);
      r.error = QStringLiteral("Файл уже существует: ") + target;
      return false;
    }
    QFile::remove(target);
  }
  if (!QFile::rename(written, target)) {
    QFile::remove(written);
    r.error = QStringLiteral("Ошибка записи файла ") + target;
    return false;
  }
  r.output = target;
  return true;
}

// A folder of its own to write into first, inside the output's folder so
// that the final move stays on one disk: the writers name their files
// themselves, and such a name may be taken beside the output (the input).
QString OutputFolder(const QString& output) {
  // An existing folder is used as is; otherwise the folder containing the output path is used.
  return QFileInfo(output).isDir() ? output : QFileInfo(output).absolutePath();
}

PackConvert::TResult XmlToText(const QString& input, const QString& output, const PackConvert::TOptions& o) {
  PackConvert::TResult r;
  TFormatXML in;
  in.SetQuiet(true);
  if (!in.OpenFile(input)) {
    r.error = in.LastError();
    return r;
  }
  // Kind code 0, or a kind with no text layout, cannot be written as text; DSV3 gets its own
  // message.
  if (in.KindCode() == 0 || !RecordCatalogue::HasLayout(in.KindCode())) {
    r.error = in.KindCode() == RecType::DSV3
                  ? QStringLiteral("Пачка ДСВ-3 существует только в формате XML")
                  : QStringLiteral("Неизвестный тип документов пачки");
    return r;
  }
  // The folder and its contents are removed when work goes out of scope, so Place must move the
  // file out before returning.
  QTemporaryDir work(QDir(OutputFolder(output)).filePath(QStringLiteral("kvaris-convert-XXXXXX")));
  TPackFile out;
  out.SetOemConversion(true);
  out.SetTrimOnWrite(true);
  if (!work.isValid() || !out.OpenWrite(QDir(work.path()).filePath(QStringLiteral("pack")))) {
    r.error = TextError(out);
    return r;
  }
  TSource source;
  for (int t = RecType::ZGLV; t <= RecType::PACHK; ++t) in.GetRecord(t, source.header[t]);
  while (in.NextDocument()) source.docs.push_back(in.Document());
  for (int t = RecType::ZGLV; t <= RecType::PACHK; ++t) {
    TRecord rec = source.header[t];
    // Only the copy gets version "04.00"; the source keeps the input's value for the comparison.
    if (t == RecType::ZGLV) rec.SetStr(Zglv::Version, QStringLiteral("04.00"));
    out.PutRecord(t, rec);
  }
  for (const TRecordNode& doc : source.docs) {
    if (!PutNode(out, doc) || !out.WriteDocument()) {
      r.error = TextError(out);
      out.Close();
      // The partly written work file is deleted.
      QFile::remove(out.WorkFileName());
      return r;
    }
    ++r.documents;
  }
  if (!out.CloseWrite()) {
    r.error = TextError(out);
    return r;
  }
  // A read error from the XML input does not stop the conversion; it is returned in error
  // alongside ok = true.
  const QString readError = in.LastError();
  r.dropped = Dropped(source, ReadBackText(out.FinalFileName()));
  if (!Place(out.FinalFileName(), output, o.overwrite, r)) return r;
  r.ok = true;
  r.error = readError;
  return r;
}

PackConvert::TResult TextToXml(const QString& input, const QString& output, const PackConvert::TOptions& o) {
  PackConvert::TResult r;
  r.toXml = true;
  TPackFile in;
  in.SetOemConversion(true);
  in.SetAcceptUnterminatedLastLine(true);
  if (!in.OpenRead(input)) {
    r.error = TextError(in);
    return r;
  }
  // Older individual information is read as SZV-4-2.
  const int kind = in.DocumentType() == RecType::INDS ? RecType::IN42 : in.DocumentType();
  QTemporaryDir work(QDir(OutputFolder(output)).filePath(QStringLiteral("kvaris-convert-XXXXXX")));
  if (!work.isValid()) {
    r.error = QStringLiteral("Ошибка записи файла в папку ") + OutputFolder(output);
    return r;
  }
  TFormatXML out;
  out.SetQuiet(true);
  out.SetCategoryNames(o.categoryName);
  out.SetCountryNames(o.countryName);
  out.SetOutputFolder(work.path());
  if (!out.BeginFile(kind, o.templateFolder)) {
    r.error = out.Xml().LastError();
    return r;
  }
  TSource source;
  TRecord rec;
  for (int t = RecType::ZGLV; t <= RecType::PACHK; ++t) {
    // Header records absent from the input are skipped, leaving their source slot default.
    if (!in.GetRecord(t, rec)) continue;
    source.header[t] = rec;
    // Only the copy gets version "07.00"; the source keeps the input's value.
    if (t == RecType::ZGLV) rec.SetStr(Zglv::Version, QStringLiteral("07.00"));
    out.PutRecord(t, rec);
  }
  while (in.ReadDocument()) {
    source.docs.push_back(in.Document());
    PutNode(out, in.Document());
    if (!out.EmitDocument()) {
      // Documents are numbered from 1 here: after two are written, a failing third is reported as
      // 3, with its line in the input.
      r.error = QStringLiteral("Документ %1 (строка %2) не записан в XML: %3")
                    .arg(r.documents + 1)
                    .arg(in.DocumentLine())
                    .arg(out.Xml().LastError());
      return r;
    }
    ++r.documents;
  }
  // A reader error that ended the loop fails the conversion, even though the documents before it
  // were written.
  if (in.Error()) {
    r.error = TextError(in);
    return r;
  }
  in.Close();
  if (!out.FinishFile()) {
    r.error = out.Xml().LastError();
    return r;
  }
  r.dropped = Dropped(source, ReadBackXml(out.FileName()));
  if (!Place(out.FileName(), output, o.overwrite, r)) return r;
  r.ok = true;
  return r;
}

}  // namespace

namespace PackConvert {

TResult Convert(const QString& input, const QString& output, const TOptions& options) {
  if (!QFileInfo(input).isFile()) {
    TResult r;
    r.error = QStringLiteral("Файл не найден: ") + input;
    return r;
  }
  // Created before either conversion runs so that it sees the cuts made during it.
  TTextCutWatch cuts;
  TResult r = TFormatXML::IsXmlPack(input) ? XmlToText(input, output, options) : TextToXml(input, output, options);
  for (const TTextCut& c : cuts.Take()) r.cut << c.Text();
  return r;
}

}  // namespace PackConvert
