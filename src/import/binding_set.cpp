/*
 * Keeps the field bindings of the DBF import and export window. Setup builds the full offering
 * lists for a direction and copies them into working lists. AddOneToOne and AddOneToMany move
 * fields out of the working lists into a binding, and Remove puts them back in offering order.
 * Save writes destination names that two tables share as "Base.Field", and Find reads that form
 * again. Load therefore rebuilds bindings through the same Add methods and leaves the lists as if
 * the user had drawn them.
 */
#include "import/binding_set.h"

#include <QRandomGenerator>

#include "import/field_captions.h"
#include "storage/schema.h"

namespace {

// The import destinations, in the order Setup joins their offered fields; PutBack restores this
// same order.
const char* const kImportTables[] = {"Dbf_PersInfo", "Dbf_PersDue", "Dbf_Stage", "Dbf_AddPays", "Dbf_PayCharges"};

// Gives the caption prefix of a program table; any other object name, the empty one of the foreign
// table among them, gets none.
QString TablePrefix(const QString& objectName) {
  if (objectName == QLatin1String("Dbf_PersInfo")) return QStringLiteral("Персональные данные::");
  if (objectName == QLatin1String("Dbf_PersDue")) return QStringLiteral("Страховые взносы::");
  if (objectName == QLatin1String("Dbf_Stage")) return QStringLiteral("Стаж работы::");
  if (objectName == QLatin1String("Dbf_AddPays")) return QStringLiteral("Доп. взносы::");
  if (objectName == QLatin1String("Dbf_PayCharges")) return QStringLiteral("Платежное поручение::");
  return QString();
}

// Falls back to the object name itself when the schema has no such table.
QString BaseName(const QString& objectName) {
  const TTableDef* d = TSchema::FindByObject(objectName);
  return d ? d->BaseName() : objectName;
}

// Field and table names are matched without regard to case throughout this model.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QString TBindingSet::FieldCaption(const QString& table, const QString& name) const {
  if (table.isEmpty()) return foreignName_ + QStringLiteral("::") + name;
  QString c = TablePrefix(table) + FieldCaptions::Label(table, name);
  // The marks flag the insurance number and the four fields that together make the other person
  // key the import looks persons up by.
  if (table == QLatin1String("Dbf_PersInfo")) {
    if (Same(name, QStringLiteral("PFNUM"))) c += QLatin1Char('*');
    for (const char* k : {"FAM", "NAME1", "NAME2", "BIRTHDAY"})
      if (Same(name, QLatin1String(k))) c += QStringLiteral("**");
  }
  return c;
}

// Bindings are dropped without PutBack because every list is rebuilt below; in Export no split
// fields are offered, so allSplits_ stays empty.
void TBindingSet::Setup(TDirection direction, const QString& foreignName, const Dbf::TFieldList& foreignFields) {
  direction_ = direction;
  foreignName_ = foreignName;
  allSources_.clear();
  allDests_.clear();
  allSplits_.clear();
  bindings_.clear();
  QList<TBindField> foreign;
  // Foreign fields carry an empty table, which is how FieldCaption and QualifiedDest tell them
  // apart.
  for (const Dbf::TFieldDef& f : foreignFields) foreign << TBindField{QString(), f.name, FieldCaption(QString(), f.name)};
  auto offered = [this](const char* table) {
    QList<TBindField> out;
    for (const auto& o : FieldCaptions::OfferedFields(QLatin1String(table)))
      out << TBindField{o.table, o.field, FieldCaption(o.table, o.field)};
    return out;
  };
  if (direction == TDirection::Import) {
    allSources_ = foreign;
    for (const char* t : kImportTables) allDests_ += offered(t);
    allSplits_ = offered("Dbf_PersInfo");
  } else {
    allSources_ = offered("Dbf_PersInfo");
    allDests_ = foreign;
  }
  // The working lists start as the full offering and shrink as bindings take fields.
  sources_ = allSources_;
  dests_ = allDests_;
  splits_ = allSplits_;
}

QString TBindingSet::Caption(const TFieldsPaar& b) const {
  QString c = FieldCaption(b.sourceTable, b.source) + QStringLiteral(" ====> ");
  if (!b.OneToMany()) return c + FieldCaption(b.destTable, b.dest);
  QStringList names;
  for (const QString& d : b.destNames) names << FieldCaptions::Label(QStringLiteral("Dbf_PersInfo"), d);
  return c + names.join(QLatin1Char(','));
}

int TBindingSet::Find(const QList<TBindField>& list, const QString& name) {
  // "AddPays.InfoYear" names a field of one table; a plain name the first.
  const int dot = int(name.indexOf(QLatin1Char('.')));
  // Both halves are trimmed: "AddPays . InfoYear" gives table "AddPays" and field "InfoYear". The
  // table is compared with each entry's schema base name, not its object name.
  const QString table = dot < 0 ? QString() : name.left(dot).trimmed();
  const QString field = dot < 0 ? name.trimmed() : name.mid(dot + 1).trimmed();
  for (int i = 0; i < list.size(); ++i) {
    if (!Same(list[i].name, field)) continue;
    if (!table.isEmpty() && !Same(BaseName(list[i].table), table)) continue;
    // Without a qualifier the first match wins, so a name shared by two tables resolves to the
    // earlier one in list order.
    return i;
  }
  return -1;
}

int TBindingSet::SourceIndex(const QString& name) const { return Find(sources_, name); }
int TBindingSet::DestIndex(const QString& name) const { return Find(dests_, name); }
int TBindingSet::SplitIndex(const QString& name) const { return Find(splits_, name); }

void TBindingSet::PutBack(QList<TBindField>& list, const TBindField& f, const QList<TBindField>& order) {
  // Back into its place of the offering order.
  int rank = -1;
  // rank is the last position of f in order; a field not offered there is dropped, not inserted.
  for (int i = 0; i < order.size(); ++i)
    if (order[i].table == f.table && order[i].name == f.name) rank = i;
  if (rank < 0) return;
  int at = 0;
  // Inserts f before the first entry ranked after it; entries missing from order rank -1 and never
  // stop the scan. Example: with order A,B,C,D and list A,D, putting back C (rank 2) stops at D
  // (rank 3) and gives A,C,D.
  for (; at < list.size(); ++at) {
    int r = -1;
    for (int i = 0; i < order.size(); ++i)
      if (order[i].table == list[at].table && order[i].name == list[at].name) r = i;
    if (r > rank) break;
  }
  list.insert(at, f);
}

bool TBindingSet::AddOneToOne(int source, int dest, QString& message) {
  if (source < 0 || source >= sources_.size() || dest < 0 || dest >= dests_.size()) {
    message = QStringLiteral("Поля из обоих списков должны быть выбраны!");
    return false;
  }
  const TBindField s = sources_.takeAt(source);
  const TBindField d = dests_.takeAt(dest);
  // A PersInfo destination is offered as a split field too, so binding it one-to-one also
  // withdraws it from the splits.
  for (int i = 0; i < splits_.size(); ++i)
    if (splits_[i].table == d.table && splits_[i].name == d.name) splits_.removeAt(i--);
  TFieldsPaar b;
  b.source = s.name;
  b.sourceTable = s.table;
  b.dest = d.name;
  b.destTable = d.table;
  bindings_ << b;
  return true;
}

bool TBindingSet::AddOneToMany(int source, const QList<int>& splitOrder, QChar separator, QString& message) {
  // At least two parts are needed, and every index must lie inside the split list.
  bool inRange = splitOrder.size() > 1;
  for (int k : splitOrder) inRange = inRange && k >= 0 && k < splits_.size();
  if (source < 0 || source >= sources_.size() || !inRange) {
    message = QStringLiteral("Поля из обоих списков должны быть выбраны!");
    return false;
  }
  TFieldsPaar b;
  b.calcName = QStringLiteral("Calc_") + QString::number(QRandomGenerator::global()->bounded(100));
  b.separator = separator.isNull() ? QLatin1Char(',') : separator;
  const TBindField s = sources_.at(source);
  b.source = s.name;
  b.sourceTable = s.table;
  // The chosen split fields are copied first, because removing them from splits_ below shifts the
  // indices splitOrder holds.
  QList<TBindField> parts;
  for (int k : splitOrder) parts << splits_.at(k);
  for (const TBindField& p : parts) {
    b.destNames << p.name;
    for (int i = 0; i < splits_.size(); ++i)
      if (splits_[i].name == p.name) splits_.removeAt(i--);
    for (int i = 0; i < dests_.size(); ++i)
      if (dests_[i].table == p.table && dests_[i].name == p.name) dests_.removeAt(i--);
  }
  b.count = int(b.destNames.size());
  b.destTable = QStringLiteral("Dbf_PersInfo");
  // The source's index is still valid here, since only splits_ and dests_ changed above.
  sources_.removeAt(source);
  bindings_ << b;
  return true;
}

void TBindingSet::Remove(int binding) {
  if (binding < 0 || binding >= bindings_.size()) return;
  const TFieldsPaar b = bindings_.takeAt(binding);
  // Captions are recomputed, not kept in the binding.
  PutBack(sources_, TBindField{b.sourceTable, b.source, FieldCaption(b.sourceTable, b.source)}, allSources_);
  QStringList dests = b.OneToMany() ? b.destNames : QStringList{b.dest};
  for (const QString& d : dests) {
    const TBindField f{b.destTable, d, FieldCaption(b.destTable, d)};
    PutBack(dests_, f, allDests_);
    // Mirrors the Add methods, which withdrew PersInfo destinations from the split list as well.
    if (b.destTable == QLatin1String("Dbf_PersInfo")) PutBack(splits_, f, allSplits_);
  }
}

void TBindingSet::Clear() {
  while (!bindings_.isEmpty()) Remove(int(bindings_.size()) - 1);
}

QString TBindingSet::QualifiedDest(const QString& table, const QString& name) const {
  // A plain name unless another offered table has a field of that name.
  int same = 0;
  for (const TBindField& f : allDests_)
    if (Same(f.name, name)) ++same;
  // Example: a field name offered by two import tables is written as base name, dot, name; a
  // foreign destination has an empty table and is always written plain.
  return same > 1 && !table.isEmpty() ? BaseName(table) + QLatin1Char('.') + name : name;
}

bool TBindingSet::Save(const QString& path, QString& message) const {
  QList<TFieldsPaar> out = bindings_;
  for (TFieldsPaar& b : out)
    if (!b.OneToMany()) b.dest = QualifiedDest(b.destTable, b.dest);
  int error = 0;
  if (!BindingsFile::Write(path, out, error)) {
    // Error code 14 from BindingsFile::Write is reported as a failure to create the file, and any
    // other code as a write failure.
    message = error == 14 ? QStringLiteral("Ошибка создания файла") : QStringLiteral("Ошибка записи в файл.");
    return false;
  }
  message = QStringLiteral("Сохранено.");
  return true;
}

bool TBindingSet::Load(const QString& path, int& misses, QString& message) {
  misses = 0;
  message.clear();
  // Clear gives every field back first, so the lookups below start from the full lists.
  Clear();
  QList<TBindingLine> lines;
  int error = 0, errorLine = 0;
  // If the read fails after some lines were read, those lines are still applied; only a failure
  // with nothing read aborts.
  if (!BindingsFile::Read(path, lines, error, errorLine) && lines.isEmpty()) {
    message = QStringLiteral("Ошибка открытия файла");
    return false;
  }
  for (const TBindingLine& l : lines) {
    // Lookups use the working lists, which shrink as earlier lines are applied, so a field already
    // taken by an earlier line counts as a miss.
    const int s = SourceIndex(l.source);
    if (l.count > 0) {
      QList<int> order;
      QStringList names;
      for (const QString& d : l.dests) {
        const int k = SplitIndex(d);
        // A part field that is not found, or that this line already named, is counted and skipped;
        // the rest of the line is still used.
        if (k < 0 || names.contains(splits_[k].name)) {
          ++misses;
          continue;
        }
        names << splits_[k].name;
        order << k;
      }
      if (s < 0) {
        ++misses;
        continue;
      }
      QString ignored;
      // AddOneToMany also fails when fewer than two parts were found, which counts one more miss.
      if (!AddOneToMany(s, order, l.separator, ignored)) ++misses;
    } else {
      const int d = DestIndex(l.dest);
      QString ignored;
      if (s < 0 || d < 0 || !AddOneToOne(s, d, ignored)) ++misses;
    }
  }
  if (misses > 0)
    message = QString::number(misses) + QStringLiteral(" - соответствий из файла-шаблона не загрузилось. Не найдены поля");
  // Misses do not fail the load; the caller gets true together with the count.
  return true;
}
