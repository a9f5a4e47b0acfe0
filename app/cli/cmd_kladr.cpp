// kvaris-cli kladr find, kladr index: the address classifier's look-ups.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "address/kladr_reader.h"
#include "cli/cmd_db_box.h"
#include "storage/cfg_rec.h"

namespace {

// The classifier folder: --kladr DIR, else the one the settings name;
// socrbase.dbf may come from the codes folder.
void OpenReader(TCliContext& ctx, TKLADR& reader) {
  QString folder = ctx.TakeOption("--kladr");
  QString codes;
  // Settings are read when --kladr is absent, or when a base folder or ini file was given
  // explicitly. Only then does the codes folder come from the settings. With --kladr alone, codes
  // stays empty.
  if (folder.isEmpty() || !ctx.baseDir.isEmpty() || !ctx.iniFile.isEmpty()) {
    const TCfgRec cfg = TDataBox::ReadSettings(CliDataBoxOptions(ctx));
    if (folder.isEmpty()) folder = cfg.KladrPath;
    codes = cfg.CodesPath;
  }
  // A failed open stops the command with the reader's own error text.
  if (!reader.Open(folder, codes))
    throw TKvError(QStringLiteral("Не удалось открыть КЛАДР: ") + reader.LastError());
}

// Each part of the parent chain is the name, followed by its abbreviation when that is not empty.
// The parts are joined with ", " in the order ParentChain returns them.
QString ChainText(const TKLADR& reader, const TKladrObject& o) {
  QStringList parts;
  for (const auto& p : reader.ParentChain(o.code)) parts << (p.socr.isEmpty() ? p.name : p.name + ' ' + p.socr);
  return parts.join(", ");
}

QJsonObject ObjectJson(const TKLADR& reader, const TKladrObject& o) {
  // The level is printed one higher than the enum value, so enum 0 becomes 1. That matches the 1–5
  // numbering --level accepts.
  return QJsonObject{{"code", o.code},
                     {"level", int(o.level) + 1},
                     {"levelName", TKladrLayout::LevelName(o.level)},
                     {"name", o.name},
                     {"socr", o.socr},
                     {"index", o.index},
                     {"status", o.status},
                     {"chain", ChainText(reader, o)}};
}

int PrintObjects(TCliContext& ctx, const TKLADR& reader, const std::vector<TKladrObject>& objects) {
  if (ctx.json) {
    QJsonArray a;
    for (const auto& o : objects) a.append(ObjectJson(reader, o));
    ctx.out() << QJsonDocument(a).toJson(QJsonDocument::Indented);
  } else {
    for (const auto& o : objects)
      ctx.out() << o.code.leftJustified(17) << ' ' << o.index.leftJustified(6) << ' ' << ChainText(reader, o) << '\n';
    ctx.out() << "Найдено: " << objects.size() << '\n';
  }
  return 0;
}

int KladrFind(TCliContext& ctx) {
  const QString levelText = ctx.TakeOption("--level");
  // Any level's code prefix names its object ("57" the region).
  const QString parent = TKladrLayout::CodeOfPrefix(ctx.TakeOption("--parent"));
  const QString index = ctx.TakeOption("--index");
  const QString limitText = ctx.TakeOption("--limit", "100");
  TKLADR reader;
  OpenReader(ctx, reader);
  // TEXT is required unless --index is given. With --index it is optional and narrows the result
  // by the start of the name.
  const QStringList pos = ctx.Positionals(index.isEmpty() ? 1 : 0, 1);
  bool ok = false;
  const int limit = limitText.toInt(&ok);
  // The limit defaults to "100". Zero, a negative number or a non-number is a usage error.
  if (!ok || limit <= 0) throw TUsageError(QStringLiteral("--limit: нужно положительное число"));

  if (!index.isEmpty()) {
    // ByIndex already stops at limit, and the name filter runs afterwards, so fewer than limit can
    // remain. For example, --index 302000 Лен keeps only names that start with "лен", ignoring
    // case.
    std::vector<TKladrObject> found = reader.ByIndex(index, limit);
    if (!pos.isEmpty()) {
      const QString prefix = pos[0].trimmed().toLower();
      std::erase_if(found, [&](const TKladrObject& o) { return !o.name.toLower().startsWith(prefix); });
    }
    return PrintObjects(ctx, reader, found);
  }

  TKladrParts within;
  TKladrLevel parentLevel = TKladrLevel::Region;
  const bool hasParent = !parent.isEmpty();
  if (hasParent) {
    // --parent must resolve to a real level. Its parts then narrow every Find below to objects
    // under it.
    if (!TKladrLayout::LevelOfCode(parent, &parentLevel))
      throw TUsageError(QStringLiteral("--parent: не код КЛАДР: ") + parent);
    within = TKladrParts::OfCode(parent);
  }
  std::vector<TKladrLevel> levels;
  if (!levelText.isEmpty()) {
    TKladrLevel level;
    if (!TKladrLayout::ParseLevel(levelText, &level))
      throw TUsageError(QStringLiteral("--level: 1 регион, 2 район, 3 город, 4 населенный пункт, 5 улица"));
    levels.push_back(level);
  } else {
    // Without --level the search takes every level below the parent, or every level when no parent
    // is given. Example: a parent at level 0 gives levels 1 up to kKladrLevels-1.
    for (int l = hasParent ? int(parentLevel) + 1 : 0; l < kKladrLevels; ++l) levels.push_back(TKladrLevel(l));
  }
  std::vector<TKladrObject> found;
  for (const TKladrLevel level : levels) {
    // An explicit --level at or above the parent's level is skipped, so such a search finds
    // nothing.
    if (hasParent && int(level) <= int(parentLevel)) continue;
    // Each level is asked only for what is left of the limit. Example: limit 100 with 60 found at
    // the first level leaves 40 for the next.
    for (auto& o : reader.Find(level, pos[0], within, limit - int(found.size()))) found.push_back(std::move(o));
    if (int(found.size()) >= limit) break;
  }
  return PrintObjects(ctx, reader, found);
}

int KladrIndex(TCliContext& ctx) {
  const bool noNames = ctx.TakeFlag("--no-names");
  TKLADR reader;
  OpenReader(ctx, reader);
  const QStringList pos = ctx.Positionals(1, 1);
  TKladrLevel level;
  // The code's shape is checked first, giving a usage error. A well-formed code that is not in the
  // classifier is a data error instead.
  if (!TKladrLayout::LevelOfCode(pos[0], &level)) throw TUsageError(QStringLiteral("Не код КЛАДР: ") + pos[0]);
  const auto object = reader.ByCode(pos[0]);
  if (!object) throw TKvError(QStringLiteral("В КЛАДР нет объекта с кодом ") + pos[0]);
  // Names come with the indexes unless --no-names is given.
  const auto list = reader.IndexList(TKladrParts::Of(*object), !noNames);
  if (ctx.json) {
    QJsonArray a;
    for (const auto& e : list) a.append(QJsonObject{{"index", e.index}, {"name", e.name}});
    // JSON gives the object's own fields plus its "indexes" array.
    QJsonObject o = ObjectJson(reader, *object);
    o["indexes"] = a;
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return 0;
  }
  ctx.out() << ChainText(reader, *object) << '\n';
  for (const auto& e : list) ctx.out() << e.index << ' ' << e.name << '\n';
  ctx.out() << "Индексов: " << list.size() << '\n';
  return 0;
}

}  // namespace

KV_CLI_COMMAND("kladr find", "[--kladr DIR] [--level L] [--parent CODE] [--index IDX] [--limit N] TEXT [--json]",
               "Поиск в КЛАДР по началу названия или по почтовому индексу",
               "L: 1 регион, 2 район, 3 город, 4 населенный пункт, 5 улица (без --level: все уровни ниже --parent).\n"
               "CODE в --parent: полный код или его начало до уровня объекта (57, 57001, 57001001).\n"
               "Папка КЛАДР: --kladr DIR или из настроек (KladrPath). При первом открытии строятся индексы.",
               KladrFind);
KV_CLI_COMMAND("kladr index", "[--kladr DIR] [--no-names] CODE [--json]",
               "Почтовые индексы адреса с кодом КЛАДР (список подстановки индекса)",
               "Для улицы: ее дома и сама улица; для города или населенного пункта: их улицы, дома и объекты.",
               KladrIndex);
