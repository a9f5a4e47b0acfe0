#pragma once
// An in-memory table behind the check rules' table view, for tests that
// need no database. Values are given as the engine would read them.
#include <QMap>
#include <QStringList>
#include <QVector>
#include <memory>
#include <stdexcept>

#include "checks/check_table.h"
#include "storage/schema.h"

class TMemoryCheckTable : public TCheckTable {
public:
  struct TField {
    QString name;
    TCheckFieldKind kind;
  };

  explicit TMemoryCheckTable(QVector<TField> fields) : fields_(std::move(fields)) {}

  // A row from field name to value text; fields not given are empty.
  // Numbers are parsed from the text ("0" and "" read as 0), dates are
  // "dd.mm.yyyy" or empty, logicals "T" or "F" (empty reads as false).
  TMemoryCheckTable& Row(const QMap<QString, QString>& values) {
    QVector<TCheckValue> row;
    for (const TField& f : fields_) {
      TCheckValue v;
      v.kind = f.kind;
      QString text;
      for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key().compare(f.name, Qt::CaseInsensitive) == 0) text = it.value();
      switch (f.kind) {
        case TCheckFieldKind::Number:
          v.number = text.trimmed().toDouble();
          v.text = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
          break;
        case TCheckFieldKind::Date:
          v.number = text.trimmed().isEmpty() ? 0 : 1;
          v.text = text;
          break;
        case TCheckFieldKind::Logical:
          v.logical = text == "T";
          v.text = v.logical ? "T" : "F";
          break;
        default:
          v.text = text;
      }
      row << v;
    }
    rows_ << row;
    pos_ = 0;
    eof_ = false;
    return *this;
  }

  QStringList FieldNames() const override {
    QStringList l;
    for (const TField& f : fields_) l << f.name;
    return l;
  }
  int FieldIndex(const QString& name) const override {
    for (int i = 0; i < fields_.size(); ++i)
      if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  TCheckValue Value(int index) const override {
    if (failReads) throw std::runtime_error("read error");
    ++reads;
    return rows_.at(pos_).at(index);
  }
  void First() override {
    pos_ = 0;
    eof_ = rows_.isEmpty();
  }
  void Next() override {
    if (pos_ + 1 < rows_.size()) ++pos_;
    else eof_ = true;
  }
  bool Eof() const override { return eof_ || rows_.isEmpty(); }
  bool HasRow() const override { return !rows_.isEmpty(); }
  qint64 RecordCount() const override { return rows_.size(); }

  // The row the cursor stands on, -1 at Eof.
  int Pos() const { return Eof() ? -1 : pos_; }
  void Go(int pos) {
    pos_ = pos;
    eof_ = false;
  }
  void GoEof() { eof_ = true; }
  mutable int reads = 0;
  bool failReads = false;  // every read throws, as a damaged file would

private:
  QVector<TField> fields_;
  QVector<QVector<TCheckValue>> rows_;
  int pos_ = 0;
  bool eof_ = false;
};

class TMemoryCheckTables : public TCheckTables {
public:
  TMemoryCheckTable& Add(const QString& name, QVector<TMemoryCheckTable::TField> fields) {
    tables_[name.toUpper()] = std::make_shared<TMemoryCheckTable>(std::move(fields));
    return *tables_[name.toUpper()];
  }
  TCheckTable* FindTable(const QString& name) override {
    auto it = tables_.find(name.toUpper());
    return it == tables_.end() ? nullptr : it->get();
  }
  TMemoryCheckTable& operator[](const QString& name) { return *tables_[name.toUpper()]; }

private:
  QMap<QString, std::shared_ptr<TMemoryCheckTable>> tables_;
};

// The kind under which the rules see a field of the database's tables.
inline TCheckFieldKind MemoryKindOf(Dbf::TFieldType t) {
  switch (t) {
    case Dbf::TFieldType::Num:
    case Dbf::TFieldType::Float: return TCheckFieldKind::Number;
    case Dbf::TFieldType::Date: return TCheckFieldKind::Date;
    case Dbf::TFieldType::Logical: return TCheckFieldKind::Logical;
    case Dbf::TFieldType::Memo: return TCheckFieldKind::Memo;
    default: return TCheckFieldKind::Text;
  }
}

// An empty in-memory table with the fields of a database table.
inline TMemoryCheckTable& AddLike(TMemoryCheckTables& tables, const QString& object) {
  const TTableDef& def = TSchema::Get(object);
  QVector<TMemoryCheckTable::TField> fields;
  for (const auto& f : def.fields) fields.push_back({f.name, MemoryKindOf(f.type)});
  return tables.Add(object, fields);
}
