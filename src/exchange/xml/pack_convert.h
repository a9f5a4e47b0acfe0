#pragma once
// Rewrites a pack file in the other exchange format through the records:
// a text pack (4.00 or any older readable version) as XML 7.00, and an XML
// 7.00 pack as text 4.00. The reader hands the records exactly as pack
// loading sees them, the writer takes them as pack forming puts them.
#include <QString>
#include <QStringList>
#include <functional>

namespace PackConvert {

struct TOptions {
  QString templateFolder;  // where the XML templates are looked for first
  bool overwrite = false;  // replace an existing output file
  // Category and country names for the XML file (from the classifiers).
  std::function<QString(const QString&)> categoryName;
  std::function<QString(int)> countryName;
};

struct TResult {
  bool ok = false;
  bool toXml = false;
  int documents = 0;
  QString output;  // the file written
  QString error;   // why not, or the reader's complaint about the input
  // The values the written format cannot hold, as "ТЕГ.Field" (or the tag
  // of nested records left out): the output read back lacks them.
  QStringList dropped;
  // Text of the input longer than its field: read, and written, cut to the
  // field ("Значение "ИН41.Surname" длиннее допустимого: …").
  QStringList cut;
};

// The direction follows the input: an XML pack becomes text, anything else
// is read as a text pack and becomes XML. `output` may be a folder: the file
// then gets the name its format gives it.
TResult Convert(const QString& input, const QString& output, const TOptions& options);

}  // namespace PackConvert
