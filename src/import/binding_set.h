#pragma once
// The bindings being drawn in the DBF import and export window, without
// the window: the fields still free on either side, the bindings made,
// their captions, and saving and loading them as a bindings file.
#include <QList>
#include <QString>

#include "import/fields_paar.h"
#include "platform/dbf/dbf_defs.h"

struct TBindField {
  QString table;    // object name of a program table; empty for the foreign table
  QString name;     // field name as in its table
  QString caption;  // as the lists show it
};

class TBindingSet {
public:
  enum class TDirection { Import, Export };

  // Import: sources are the foreign fields, destinations the fields of
  // PersInf.dbf, PersDue.dbf, Stage.dbf, AddPays.dbf and PayCharges.dbf,
  // split fields those of PersInf.dbf. Export: sources are the fields of
  // PersInf.dbf, destinations the foreign fields, no split fields.
  void Setup(TDirection direction, const QString& foreignName, const Dbf::TFieldList& foreignFields);
  TDirection Direction() const { return direction_; }

  const QList<TBindField>& Sources() const { return sources_; }
  const QList<TBindField>& Destinations() const { return dests_; }
  const QList<TBindField>& SplitFields() const { return splits_; }
  const QList<TFieldsPaar>& Bindings() const { return bindings_; }

  // "source caption ====> destination caption(s)".
  QString Caption(const TFieldsPaar& b) const;
  QString FieldCaption(const QString& table, const QString& name) const;

  // By index into the lists. False with the message for the user when a
  // side is missing.
  bool AddOneToOne(int source, int dest, QString& message);
  // The split fields in the order their parts are assigned (more than one).
  bool AddOneToMany(int source, const QList<int>& splitOrder, QChar separator, QString& message);
  // Gives the binding's fields back to their lists.
  void Remove(int binding);
  void Clear();

  // Writes the bindings file; false with the message for the user.
  bool Save(const QString& path, QString& message) const;
  // Replaces the bindings by those of the file. False with the message
  // when the file cannot be read. Fields not found are counted (misses)
  // and, when there are any, message says how many.
  bool Load(const QString& path, int& misses, QString& message);

  int SourceIndex(const QString& name) const;
  int DestIndex(const QString& name) const;
  int SplitIndex(const QString& name) const;

private:
  static int Find(const QList<TBindField>& list, const QString& name);
  static void PutBack(QList<TBindField>& list, const TBindField& f, const QList<TBindField>& order);
  QString QualifiedDest(const QString& table, const QString& name) const;
  TDirection direction_ = TDirection::Import;
  QString foreignName_;
  QList<TBindField> allSources_, allDests_, allSplits_;  // in offering order
  QList<TBindField> sources_, dests_, splits_;
  QList<TFieldsPaar> bindings_;
};
