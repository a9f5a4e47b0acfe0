#pragma once
// Field bindings between a foreign DBF table and the program's tables, and
// the small text file that keeps them.
//
// A binding is one to one (a source field into one destination field) or
// one to many (the text of one source field split at a separator into
// several destination fields). The bindings file has one line per binding:
//   number, source, destination, "0", (empty)                 one to one
//   number, source, split name, count, "sep", dest1, dest2 …   one to many
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

class TFieldsPaar {
public:
  // Non-empty for a one-to-many binding ("Calc_" and a number); only its
  // being non-empty matters.
  QString calcName;
  int count = 0;                       // destinations of a one-to-many binding
  QChar separator = QLatin1Char(',');  // where a one-to-many value is split
  QStringList destNames;               // one to many: destinations in split order
  QString source;                      // the source field
  QString dest;                        // one to one: the destination field
  // Where the fields live (object names of the program's tables; empty for
  // the foreign table). Kept in memory only.
  QString sourceTable;
  QString destTable;

  bool OneToMany() const { return !calcName.isEmpty(); }
};

// One line of a bindings file as read, before its names are looked up.
struct TBindingLine {
  int line = 0;
  QString source;
  QString dest;       // one to one
  QString calcName;   // one to many
  int count = 0;
  QChar separator = QLatin1Char(',');
  QStringList dests;  // one to many
};

namespace BindingsFile {
// The most destinations a line can hold (fields 5 … 100).
constexpr int kMaxParts = 96;

// Reads every line; false with the record layer's error code and line when
// the file cannot be opened or read. A last line without CR LF is read.
bool Read(const QString& path, QList<TBindingLine>& out, int& error, int& errorLine);
bool Read(QIODevice* device, QList<TBindingLine>& out, int& error, int& errorLine);
// Writes the bindings in list order; false at the first failure
// (error 14: not created, else the write error).
bool Write(const QString& path, const QList<TFieldsPaar>& bindings, int& error);
bool Write(QIODevice* device, const QList<TFieldsPaar>& bindings, int& error);
}  // namespace BindingsFile
