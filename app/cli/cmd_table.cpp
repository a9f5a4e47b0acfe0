// kvaris-cli table info FILE and table dump FILE: a look inside any DBF
// table, ours or another program's. The table is opened read-only and
// shared, so looking never changes it.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "cli/cli.h"
#include "platform/dbf/dbf_table.h"

namespace {

// The field type's enum value is cast to a char and shown as the type letter.
QString TypeLetter(Dbf::TFieldType t) { return QString(QChar(char(t))); }

// Names the table's version byte. 0x30 to 0x32 all read as Visual FoxPro, and any byte not listed
// falls back to plain "dBASE".
QString VersionText(quint8 v) {
  switch (v) {
    case 0x03: return QStringLiteral("dBASE III");
    case 0x83: return QStringLiteral("dBASE III с memo");
    case 0x8B: return QStringLiteral("dBASE IV с memo");
    case 0xF5: return QStringLiteral("FoxPro с memo");
    case 0x30: case 0x31: case 0x32: return QStringLiteral("Visual FoxPro");
    default: return QStringLiteral("dBASE");
  }
}

// A tag counts as hand-kept when its key expression is empty or starts with "sxchar" in any case.
// For such tags, info shows the key length instead of the expression.
bool IsHand(const Dbf::TTagDef& t) {
  const QString e = t.keyExpr.trimmed();
  return e.isEmpty() || e.startsWith(QStringLiteral("sxchar"), Qt::CaseInsensitive);
}

// Takes --oem/--no-oem from the arguments; true: translate from cp866.
bool TakeTranslation(TCliContext& ctx) {
  const bool oem = ctx.TakeFlag(QStringLiteral("--oem"));
  const bool noOem = ctx.TakeFlag(QStringLiteral("--no-oem"));
  // Giving both flags is refused. Giving neither leaves translation on.
  if (oem && noOem) throw TUsageError(QStringLiteral("Параметры --oem и --no-oem несовместимы"));
  return !noOem;
}

// Existence is checked first so that a missing file is reported by its path.
void OpenForLook(Dbf::TDbfTable& t, bool oem, const QString& file) {
  if (!QFileInfo::exists(file)) throw TKvError(QStringLiteral("Файл %1 не найден").arg(file));
  t.Open(file, Dbf::TOpenMode::Shared, true);
  t.SetOemTranslation(oem);
}

int RunInfo(TCliContext& ctx) {
  Dbf::TDbfTable t;
  const bool oem = TakeTranslation(ctx);
  // Flags are taken first, because Positionals refuses any "--" argument still left.
  const QStringList pos = ctx.Positionals(1, 1);
  OpenForLook(t, oem, pos[0]);
  QTextStream& out = ctx.out();
  if (ctx.json) {
    QJsonObject o;
    o["file"] = t.FilePath();
    o["version"] = int(t.Version());
    o["language"] = int(t.LanguageDriver());
    // An invalid date becomes an empty string here and "-" in the text output.
    o["lastUpdate"] = t.LastUpdate().isValid() ? t.LastUpdate().toString(Qt::ISODate) : QString();
    o["records"] = qint64(t.RecordCount());
    o["memoFile"] = t.HasMemoFile();
    QJsonArray fields;
    for (const Dbf::TFieldDef& f : t.Fields())
      fields.append(QJsonObject{{"name", f.name}, {"type", TypeLetter(f.type)}, {"width", f.width}, {"decimals", f.decimals}});
    o["fields"] = fields;
    QJsonArray tags;
    for (const QString& name : t.TagNames()) {
      const Dbf::TTagDef d = t.TagDef(name);
      tags.append(QJsonObject{{"name", d.name}, {"key", d.keyExpr}, {"for", d.forExpr}, {"unique", d.unique},
                              {"hand", IsHand(d)}, {"keyLength", d.keyLength}});
    }
    o["tags"] = tags;
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return 0;
  }
  out << "Файл: " << t.FilePath() << '\n'
      << "Формат: " << VersionText(t.Version()) << " (0x" << QString::number(t.Version(), 16).rightJustified(2, '0')
      << "), драйвер языка 0x" << QString::number(t.LanguageDriver(), 16).rightJustified(2, '0') << '\n'
      << "Дата изменения: " << (t.LastUpdate().isValid() ? t.LastUpdate().toString(QStringLiteral("dd.MM.yyyy")) : "-")
      << '\n'
      << "Записей: " << t.RecordCount() << '\n';
  // One copy of the field list: Fields() builds a new list on each call.
  const Dbf::TFieldList fields = t.Fields();
  // The memo-file line appears only when some field is of Memo type.
  if (std::any_of(fields.begin(), fields.end(),
                  [](const Dbf::TFieldDef& f) { return f.type == Dbf::TFieldType::Memo; }))
    out << "Memo-файл: " << (t.HasMemoFile() ? "есть" : "не найден") << '\n';
  out << "Поля:\n";
  int n = 0;
  for (const Dbf::TFieldDef& f : fields) {
    // Columns are padded: the number to 3, the name to 10, the width to 3. Decimals are appended
    // only when non-zero.
    out << "  " << QString::number(++n).rightJustified(3) << "  " << f.name.leftJustified(10) << ' ' << TypeLetter(f.type)
        << ' ' << QString::number(f.width).rightJustified(3);
    if (f.decimals) out << ' ' << f.decimals;
    out << '\n';
  }
  const QStringList tags = t.TagNames();
  out << "Теги:" << (tags.isEmpty() ? " нет" : "") << '\n';
  for (const QString& name : tags) {
    const Dbf::TTagDef d = t.TagDef(name);
    out << "  " << d.name.leftJustified(12) << ' ';
    if (IsHand(d))
      out << "ключи добавляются вручную, длина " << d.keyLength;
    else
      out << d.keyExpr;
    if (!d.forExpr.isEmpty()) out << "  FOR " << d.forExpr;
    if (d.unique) out << "  UNIQUE";
    out << '\n';
  }
  return 0;
}

int RunDump(TCliContext& ctx) {
  Dbf::TDbfTable t;
  // --tag and the translation flags are taken before Positionals, which refuses leftover options.
  const QString tag = ctx.TakeOption(QStringLiteral("--tag"));
  const bool oem = TakeTranslation(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  OpenForLook(t, oem, pos[0]);
  // The tag is set before First, so the walk follows the tag's order.
  if (!tag.isEmpty()) t.SetTag(tag);
  // Deleted records are included and marked in both output forms.
  t.SetShowDeleted(true);
  QTextStream& out = ctx.out();
  const int n = t.FieldCount();
  if (ctx.json) {
    QJsonArray records;
    for (t.First(); !t.Eof(); t.Next()) {
      QJsonObject fields;
      // Each field value is converted from QVariant to JSON and keyed by the field name.
      for (int i = 0; i < n; ++i) fields[t.Field(i).name] = QJsonValue::fromVariant(t.GetFieldValue(i));
      records.append(QJsonObject{{"recno", qint64(t.RecNo())}, {"deleted", t.IsDeleted()}, {"fields", fields}});
    }
    QJsonObject o{{"file", t.FilePath()}, {"tag", t.Tag()}, {"records", records}};
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return 0;
  }
  // One line per record: number, deleted mark, the fields; tab-separated.
  out << "#\t*";
  for (int i = 0; i < n; ++i) out << '\t' << t.Field(i).name;
  out << '\n';
  for (t.First(); !t.Eof(); t.Next()) {
    out << t.RecNo() << '\t' << (t.IsDeleted() ? "*" : "");
    for (int i = 0; i < n; ++i) {
      QString v = t.GetString(i);
      // Tabs and line breaks inside values become spaces, so each record stays on one
      // tab-separated line.
      v.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
      out << '\t' << v;
    }
    out << '\n';
  }
  return 0;
}

}  // namespace

KV_CLI_COMMAND("table info", "FILE [--json] [--oem|--no-oem]", "Структура таблицы DBF: поля, число записей, теги",
               "Открывает таблицу только для чтения. --no-oem: текст таблицы в кодировке Windows.",
               RunInfo);

KV_CLI_COMMAND("table dump", "FILE [--tag NAME] [--json] [--oem|--no-oem]",
               "Записи таблицы DBF с отметкой удаленных",
               "--tag NAME: в порядке тега. Удаленные записи отмечены \"*\".\n"
               "--no-oem: текст таблицы в кодировке Windows.",
               RunDump);
