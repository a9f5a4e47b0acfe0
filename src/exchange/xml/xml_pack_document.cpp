#include "exchange/xml/xml_pack_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

#include "exchange/xml/xml_kinds.h"
#include "exchange/xml/xml_safe_load.h"
#include "platform/shipped_files.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "stage/date_str.h"

QByteArray TXMLDataFromSPU::Ansi(const QString& s) { return Text::ToAnsi(s); }

namespace {

bool NameIs(pugi::xml_node n, const QByteArray& name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name.constData()) == 0;
}

// Replaces the element's text.
void SetText(pugi::xml_node element, const QByteArray& text) {
  for (pugi::xml_node c = element.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) element.remove_child(c);
    c = next;
  }
  element.append_child(pugi::node_pcdata).set_value(text.constData());
}

// The next element in document order after `n`, or null.
pugi::xml_node NextInOrder(pugi::xml_node n) {
  if (pugi::xml_node c = n.first_child()) return c;
  while (n && n.type() != pugi::node_document) {
    if (pugi::xml_node s = n.next_sibling()) return s;
    n = n.parent();
  }
  return {};
}

bool MatchChain(pugi::xml_node from, const std::vector<QByteArray>& names, size_t i, pugi::xml_node& out) {
  if (i == names.size()) {
    out = from;
    return true;
  }
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling())
    if (NameIs(c, names[i]) && MatchChain(c, names, i + 1, out)) return true;
  return false;
}

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

TXMLDataFromSPU::TXMLDataFromSPU(TUserIo* io) : io_(io) {}

void TXMLDataFromSPU::Fail(const QString& text) {
  lastError_ = text;
  if (!quiet_ && io_) io_->Error(text);
}

const TXMLDataFromSPU::TNames& TXMLDataFromSPU::Split(const QString& path) {
  auto it = paths_.find(path);
  if (it != paths_.end()) return *it;
  TNames names;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) names.push_back(Ansi(part));
  return *paths_.insert(path, names);
}

pugi::xml_node TXMLDataFromSPU::Base(int level) {
  if (level < 0 || level >= kLevels || level == 1) return dom_;
  if (level >= 2 && blockPending_[level] && blockParent_[level] && blockPattern_[level]) {
    node_[level] = blockParent_[level].append_copy(blockPattern_[level]);
    blockPending_[level] = false;
  }
  return node_[level];
}

pugi::xml_node TXMLDataFromSPU::FindFrom(pugi::xml_node node, const TNames& names, size_t i) {
  if (!node || i >= names.size()) return {};
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), names[i].constData()) == 0) {
      if (i + 1 == names.size()) return c;
      if (pugi::xml_node r = FindFrom(c, names, i + 1)) return r;
    } else if (c.first_child()) {
      if (pugi::xml_node r = FindFrom(c, names, i)) return r;
    }
  }
  return {};
}

pugi::xml_node TXMLDataFromSPU::FindAnywhere(const TNames& names) const {
  if (names.empty()) return {};
  for (pugi::xml_node n = dom_.first_child(); n;) {
    pugi::xml_node out;
    if (NameIs(n, names[0]) && MatchChain(n, names, 1, out)) return out;
    if (!docElement_.isEmpty() && NameIs(n, docElement_)) {
      // Over the document, not into it.
      while (n && n.type() != pugi::node_document && !n.next_sibling()) n = n.parent();
      n = (n && n.type() != pugi::node_document) ? n.next_sibling() : pugi::xml_node();
      continue;
    }
    n = NextInOrder(n);
  }
  return {};
}

void TXMLDataFromSPU::Enter(int level, pugi::xml_node node) {
  if (level < 0 || level >= kLevels) return;
  node_[level] = node;
  if (level != 0 || !escaped_) return;
  for (auto& v : docIndex_) v.clear();
  if (!node) return;
  // The document's elements in document order, the document itself aside.
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_element) docIndex_[QByteArray(n.name())].push_back(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    n = n == node ? pugi::xml_node() : n.next_sibling();
  }
}

pugi::xml_node TXMLDataFromSPU::PatternOf(int level) const {
  if (escaped_) return {};  // a read file has no patterns
  if (level == 0) return docPattern_;
  if (level >= 2 && level < kLevels) return blockPattern_[level];
  return {};
}

pugi::xml_node TXMLDataFromSPU::Find(int level, const QString& path) {
  const TNames& names = Split(path);
  if (level == 1) return FindAnywhere(names);
  if (level == 0 && escaped_ && !names.empty()) {
    // The first element of the first name, in document order, that holds
    // the rest of the path: the search's own answer.
    const auto it = docIndex_.constFind(names[0]);
    if (it == docIndex_.cend()) return {};
    for (const pugi::xml_node c : *it) {
      if (names.size() == 1) return c;
      if (pugi::xml_node r = FindFrom(c, names, 1)) return r;
    }
    return {};
  }
  const pugi::xml_node base = Base(level);
  const pugi::xml_node pattern = PatternOf(level);
  QHash<QString, TNames>* table = level >= 0 && level < kLevels ? chain_[level] : nullptr;
  if (!base || !pattern || !table) return FindFrom(base, names, 0);
  auto it = table->find(path);
  if (it == table->end()) {
    TNames chain;
    for (pugi::xml_node n = FindFrom(pattern, names, 0); n && n != pattern; n = n.parent())
      chain.insert(chain.begin(), QByteArray(n.name()));
    it = table->insert(path, chain);
  }
  if (it->empty()) return {};
  pugi::xml_node n = base;
  for (const QByteArray& name : *it)
    if (!(n = n.child(name.constData()))) break;
  // Removed on the way: the general search decides.
  return n ? n : FindFrom(base, names, 0);
}

// --- Writing -----------------------------------------------------------------

QString TXMLDataFromSPU::TemplatePath(int kind, const QString& folder) {
  const QString file = XmlKinds::TemplateFile(kind);
  if (file.isEmpty()) return QString();
  QStringList dirs;
  if (!folder.trimmed().isEmpty()) dirs << folder;
  // The program's own folder; without an application object (tests) the
  // folder of the running executable.
  const QString program = QCoreApplication::instance()
                              ? QCoreApplication::applicationDirPath()
                              : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
  dirs << ShippedFiles::Folders(program);
  for (const QString& d : dirs) {
    const QString p = QDir(QString(d).replace(QLatin1Char('\\'), QLatin1Char('/'))).filePath(file);
    if (QFileInfo::exists(p)) return p;
  }
  return QString();
}

bool TXMLDataFromSPU::LoadTemplate(int kind, const QString& folder) {
  const QString file = XmlKinds::TemplateFile(kind);
  const QString fail = QStringLiteral("Ошибка загрузки файла шаблона для выгрузки ") + file;
  dom_.reset();
  patterns_.reset();
  for (auto& c : chains_) c.clear();
  chain_ = {};
  docElement_.clear();
  buffer_.clear();
  escaped_ = false;
  node_ = {};
  blockParent_ = {};
  blockPattern_ = {};
  blockPending_ = {};
  const QString path = TemplatePath(kind, folder);
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    Fail(fail);
    return false;
  }
  const QByteArray bytes = f.readAll();
  // Our own templates: the five predefined entities are decoded by the parser.
  if (!dom_.load_buffer(bytes.constData(), size_t(bytes.size()),
                        pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8)) {
    Fail(fail);
    return false;
  }
  pack_ = FindAnywhere(Split(QStringLiteral("ПачкаВходящихДокументов")));
  const pugi::xml_node sample = FindAnywhere(Split(XmlKinds::ElementName(kind)));
  if (!pack_ || !sample || sample.parent() != pack_) {
    Fail(fail);
    return false;
  }
  docPattern_ = patterns_.append_copy(sample);
  pack_.remove_child(sample);
  chain_[0] = &chains_[0][QByteArray(docPattern_.name())];
  counter_ = 2;
  MakeDocument();
  return true;
}

void TXMLDataFromSPU::MakeDocument() {
  node_ = {};
  blockPending_ = {};
  node_[0] = pack_.append_copy(docPattern_);
  pugi::xml_node number = FindFrom(node_[0], Split(QStringLiteral("НомерВпачке")), 0);
  if (!number) {
    Fail(QStringLiteral("Ошибка занесения номера в пачке в XML документ"));
    return;
  }
  SetText(number, QByteArray::number(counter_));
}

bool TXMLDataFromSPU::PutText(int level, const QString& path, const QString& text) {
  pugi::xml_node n = Find(level, path);
  if (!n) return false;  // a template without the element: the value is not written
  if (!text.isEmpty()) n.append_child(pugi::node_pcdata).set_value(Ansi(text).constData());
  return true;
}

namespace {
// Marks an element that pruning keeps though empty; the mark goes with it
// into the copies of a document and is taken off when the file is saved.
const char* const kKeepMark = "kvaris-keep";
}  // namespace

bool TXMLDataFromSPU::PutRequiredText(int level, const QString& path, const QString& text) {
  if (!PutText(level, path, text)) return false;
  pugi::xml_node n = Find(level, path);
  if (text.isEmpty() && !n.attribute(kKeepMark)) n.append_attribute(kKeepMark) = "1";
  return true;
}

bool TXMLDataFromSPU::PutDate(int level, const QString& path, qint32 packed) {
  if (DateStr::IsEmptyDate(packed)) return PutText(level, path, QString());
  const int y = packed / 10000, m = packed / 100 % 100, d = packed % 100;
  if (y >= 0 && y <= 9999 && m >= 0 && d >= 0) {
    // Every period writes two dates: the digits are put in place.
    QString text(10, QLatin1Char('.'));
    QChar* p = text.data();
    p[0] = QLatin1Char(char('0' + d / 10));
    p[1] = QLatin1Char(char('0' + d % 10));
    p[3] = QLatin1Char(char('0' + m / 10));
    p[4] = QLatin1Char(char('0' + m % 10));
    for (int i = 9, v = y; i >= 6; --i, v /= 10) p[i] = QLatin1Char(char('0' + v % 10));
    return PutText(level, path, text);
  }
  return PutText(level, path, TwoDigits(d) + QLatin1Char('.') + TwoDigits(m) + QLatin1Char('.') +
                                  QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')));
}

bool TXMLDataFromSPU::PutName(int level, const QString& path, const QString& surname, const QString& firstName,
                              const QString& patronymic) {
  pugi::xml_node n = Find(level, path);
  const QString fail = QStringLiteral("Ошибка занесения ") + path + QStringLiteral(" в XML документ");
  if (!n) {
    Fail(fail);
    return false;
  }
  const QString parts[3][2] = {{QStringLiteral("Фамилия"), surname},
                               {QStringLiteral("Имя"), firstName},
                               {QStringLiteral("Отчество"), patronymic}};
  bool ok = true;
  for (const auto& p : parts) {
    pugi::xml_node c = n.child(Ansi(p[0]).constData());
    if (!c) {
      ok = false;
      continue;
    }
    if (!p[1].isEmpty()) c.append_child(pugi::node_pcdata).set_value(Ansi(p[1]).constData());
  }
  if (!ok) Fail(fail);
  return ok;
}

bool TXMLDataFromSPU::PutBirthDate(int level, const QString& path, int day, int month, int year) {
  const QString special = path + QStringLiteral("Особая");
  if (QDate(year, month, day).isValid() && year > 0) {
    PutText(level, path, TwoDigits(day) + QLatin1Char('.') + TwoDigits(month) + QLatin1Char('.') +
                             QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    RemoveElement(level, special);
    return true;
  }
  const bool d = PutText(level, special + QStringLiteral("/День"), QString::number(day));
  const bool m = PutText(level, special + QStringLiteral("/Месяц"), QString::number(month));
  const bool y = PutText(level, special + QStringLiteral("/Год"), QString::number(year));
  RemoveElement(level, path);
  if (!y || !d || !m) {
    Fail(QStringLiteral("Ошибка занесения даты рождения в XML документ"));
    return false;
  }
  return true;
}

bool TXMLDataFromSPU::PutAddress(int level, const QString& prefix, const QString& element,
                                 const TAddressBlock& a, const QString& countryName) {
  const QString e = prefix + element;
  if (a.PartsEmpty() && a.text.trimmed().isEmpty()) return RemoveElement(level, e);
  if (!Find(level, e)) {
    Fail(QStringLiteral("Ошибка занесения ") + e + QStringLiteral(" в XML документ"));
    return false;
  }
  const QString p = e + QLatin1Char('/');
  if (a.index) PutText(level, p + QStringLiteral("Индекс"), QString::number(a.index));
  if (a.country != 0 && a.country != TAddressBlock::kRussia) {
    PutText(level, p + QStringLiteral("ТипАдреса"), QStringLiteral("ИНОСТРАННЫЙ"));
    PutText(level, p + QStringLiteral("ИностранныйАдрес/КодСтраны"), QString::number(a.country));
    PutText(level, p + QStringLiteral("ИностранныйАдрес/НазваниеСтраны"), countryName);
    PutText(level, p + QStringLiteral("ИностранныйАдрес/Адрес"), a.text);
    RemoveElement(level, p + QStringLiteral("РоссийскийАдрес"));
    return true;
  }
  PutText(level, p + QStringLiteral("ТипАдреса"), QStringLiteral("РОССИЙСКИЙ"));
  const QString r = p + QStringLiteral("РоссийскийАдрес/");
  const std::pair<const char*, std::pair<const QString*, const QString*>> named[] = {
      {"Регион", {&a.region, &a.regionType}},
      {"Район", {&a.district, &a.districtType}},
      {"Город", {&a.city, &a.cityType}},
      {"НаселенныйПункт", {&a.settlement, &a.settlementType}},
      {"Улица", {&a.street, &a.streetType}},
  };
  for (const auto& n : named) {
    const QString base = r + QString::fromUtf8(n.first) + QLatin1Char('/');
    PutText(level, base + QStringLiteral("ГеографическоеНазвание"), *n.second.first);
    PutText(level, base + QStringLiteral("Сокращение"), *n.second.second);
  }
  PutText(level, r + QStringLiteral("Дом/Номер"), a.house);
  PutText(level, r + QStringLiteral("Корпус/Номер"), a.building);
  PutText(level, r + QStringLiteral("Квартира/Номер"), a.flat);
  RemoveElement(level, p + QStringLiteral("ИностранныйАдрес"));
  return true;
}

bool TXMLDataFromSPU::RemoveElement(int level, const QString& path) {
  pugi::xml_node n = Find(level, path);
  if (!n) return true;
  if (!n.parent().remove_child(n)) {
    Fail(QStringLiteral("Ошибка удаление тега ") + path + QStringLiteral(" в XML документе"));
    return false;
  }
  return true;
}

bool TXMLDataFromSPU::OpenBlock(int level, const QString& parentPath, const QString& block) {
  const QString fail = QStringLiteral("Ошибка выделения блока ") + block;
  if (level < 2 || level >= kLevels) {
    Fail(fail);
    return false;
  }
  const pugi::xml_node enclosing = Base(level == 2 ? 0 : level - 1);
  const pugi::xml_node parent = FindFrom(enclosing, Split(parentPath), 0);
  const pugi::xml_node sample = parent ? FindFrom(parent, Split(block), 0) : pugi::xml_node();
  if (!sample) {
    Fail(fail);
    return false;
  }
  if (blockPattern_[level]) patterns_.remove_child(blockPattern_[level]);
  blockPattern_[level] = patterns_.append_copy(sample);
  sample.parent().remove_child(sample);
  chain_[level] = &chains_[level][QByteArray(blockPattern_[level].name())];
  blockParent_[level] = parent;
  blockPending_[level] = true;
  node_[level] = {};
  return true;
}

bool TXMLDataFromSPU::CloseBlock(int level) {
  if (level < 2 || level >= kLevels || !blockPattern_[level]) return false;
  // The block filled so far stays where it is; the next one is made on demand.
  blockPending_[level] = true;
  node_[level] = {};
  return true;
}

bool TXMLDataFromSPU::AppendDocument() {
  if (!pack_ || !node_[0]) return false;
  ++counter_;
  MakeDocument();
  return lastError_.isEmpty() || node_[0];
}

void TXMLDataFromSPU::DiscardDocument() {
  if (!pack_) return;
  if (node_[0]) pack_.remove_child(node_[0]);
  MakeDocument();
}

void TXMLDataFromSPU::Prune(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    switch (c.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (!*c.value()) node.remove_child(c);
        break;
      case pugi::node_element: {
        Prune(c);
        const bool keep = c.remove_attribute(kKeepMark);
        if (!keep && !c.first_child() && !*c.value()) node.remove_child(c);
        break;
      }
      default:
        break;
    }
    c = next;
  }
}

namespace {
struct TByteWriter : pugi::xml_writer {
  QByteArray out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};
}  // namespace

bool TXMLDataFromSPU::SaveFile(const QString& path) {
  const QString fail = QStringLiteral("Ошибка записи в XML файл ") + path;
  if (!pack_) {
    Fail(fail);
    return false;
  }
  // The fresh copy waiting for a next document is not part of the pack.
  if (node_[0]) pack_.remove_child(node_[0]);
  node_ = {};
  if (pugi::xml_node name = FindAnywhere(Split(QStringLiteral("ИмяФайла"))))
    SetText(name, Ansi(QFileInfo(path).fileName()));
  if (pugi::xml_node count = FindAnywhere(Split(QStringLiteral("СоставДокументов/НаличиеДокументов/Количество"))))
    SetText(count, QByteArray::number(counter_ - 2));
  if (pugi::xml_node root = dom_.document_element()) Prune(root);
  TByteWriter w;
  dom_.save(w, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(w.out) != w.out.size() || !f.commit()) {
    Fail(fail + QStringLiteral("\n") + f.errorString());
    return false;
  }
  return true;
}

// --- Reading -----------------------------------------------------------------

bool TXMLDataFromSPU::OpenFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    Fail(QStringLiteral("Ошибка чтения XML файла ") + path + QStringLiteral("\n") + f.errorString());
    return false;
  }
  return OpenBytes(f.readAll(), path);
}

bool TXMLDataFromSPU::OpenBytes(QByteArray bytes, const QString& path) {
  dom_.reset();
  patterns_.reset();
  node_ = {};
  blockPending_ = {};
  pack_ = {};
  escaped_ = true;
  QString reason;
  buffer_ = std::move(bytes);
  if (!XmlSafeLoad::LoadBuffer(buffer_, dom_, kMaxDepth, reason)) {
    dom_.reset();
    buffer_.clear();
    Fail(QStringLiteral("Ошибка чтения XML файла ") + path + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    return false;
  }
  return true;
}

std::vector<pugi::xml_node> TXMLDataFromSPU::ElementsNamed(const QString& name) const {
  std::vector<pugi::xml_node> out;
  const QByteArray n = Ansi(name);
  if (n.isEmpty()) return out;
  for (pugi::xml_node e = dom_.first_child(); e; e = NextInOrder(e))
    if (NameIs(e, n)) out.push_back(e);
  return out;
}

std::vector<pugi::xml_node> TXMLDataFromSPU::Blocks(int level, const QString& path) {
  std::vector<pugi::xml_node> out;
  const pugi::xml_node container = Find(level, path);
  const QByteArray count = Ansi(QStringLiteral("Количество"));
  for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && !NameIs(c, count)) out.push_back(c);
  return out;
}

bool TXMLDataFromSPU::Exists(int level, const QString& path) { return bool(Find(level, path)); }

QString TXMLDataFromSPU::GetText(int level, const QString& path, bool* found) {
  const pugi::xml_node n = Find(level, path);
  if (found) *found = bool(n);
  return n ? TextOf(n) : QString();
}

QString TXMLDataFromSPU::TextBelow(pugi::xml_node node, const QString& path, bool* found) {
  const pugi::xml_node n = path.isEmpty() ? node : FindFrom(node, Split(path), 0);
  if (found) *found = bool(n);
  return n ? TextOf(n) : QString();
}

QString TXMLDataFromSPU::GetWholeText(int level, const QString& path, bool* found) {
  const pugi::xml_node n = Find(level, path);
  if (found) *found = bool(n);
  return n ? WholeTextOf(n) : QString();
}

// The depth is bounded by the loading limit.
QString TXMLDataFromSPU::WholeTextOf(pugi::xml_node element) const {
  QString out = TextOf(element);
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out += WholeTextOf(c);
  return out;
}

QString TXMLDataFromSPU::TextOf(pugi::xml_node element) const {
  QString out;
  if (*element.value()) out = XmlSafeLoad::DecodeText(element.value(), escaped_);
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata) out += XmlSafeLoad::DecodeText(c.value(), escaped_);
    else if (c.type() == pugi::node_cdata) out += XmlSafeLoad::DecodeText(c.value(), false);
  }
  return out;
}
