/*
 * Maps each document kind that has an XML form to its template file, its document element name and
 * its readable name, all held in one static table. Every lookup is a linear scan of that table.
 * KindOfElement runs the same scan in the other direction, from an element name back to the kind.
 */
#include "exchange/xml/xml_kinds.h"

#include "exchange/text/record_catalogue.h"

namespace {

// One table row. The three texts are UTF-8 literals that are converted to QString on every call.
struct TXmlKind {
  int kind;
  const char* file;
  const char* element;
  const char* name;
};

// Eleven kinds. A file name is not always built from the kind's own tag (KONV uses the SZV-K
// template), so the table is the only source of these names.
const TXmlKind kKinds[] = {
    {RecType::ANKT, "template_ANKT.xml", "АНКЕТА_ЗЛ", "Анкета застрахованного лица"},
    {RecType::OBMN, "template_OBMN.xml", "ЗАЯВЛЕНИЕ_ОБ_ОБМЕНЕ", "Заявление об обмене страхового свидетельства"},
    {RecType::DUBL, "template_DUBL.xml", "ЗАЯВЛЕНИЕ_О_ДУБЛИКАТЕ",
     "Заявление о выдаче дубликата страхового свидетельства"},
    {RecType::IN20, "template_IN20.xml", "СТАРЫЕ_ИС_СЗВ-1", "Индивидуальные сведения СЗВ-1"},
    {RecType::IN30, "template_IN30.xml", "СТАРЫЕ_ИС_СЗВ-3", "Индивидуальные сведения СЗВ-3"},
    {RecType::IN41, "template_IN41.xml", "ИС_СЗВ-4-1", "Индивидуальные сведения СЗВ-4-1"},
    {RecType::IN42, "template_IN42.xml", "ИС_СЗВ-4-2", "Индивидуальные сведения СЗВ-4-2"},
    {RecType::VUPL, "template_VUPL.xml", "ВЕДОМОСТЬ_УПЛАТЫ", "Ведомость уплаты АДВ-11"},
    {RecType::KONV, "template_SZV-K.xml", "КОНВЕРТАЦИЯ", "Сведения о стаже в период до регистрации СЗВ-К"},
    {RecType::DSV1, "template_DSV1.xml",
     "ЗАЯВЛЕНИЕ_О_ДОБРОВОЛЬНОМ_ВСТУПЛЕНИИ_В_ПРАВООТНОШЕНИЯ_В_ЦЕЛЯХ_УПЛАТЫ_ДСВ",
     "Заявление о добровольном вступлении в правоотношения в целях уплаты ДСВ"},
    {RecType::DSV3, "template_DSV3.xml", "РЕЕСТР_ДСВ_РАБОТОДАТЕЛЬ", "Реестр дополнительных страховых взносов ДСВ-3"},
};

// Returns the first row with that kind, or nullptr for an unlisted kind; each caller picks its own
// fallback.
const TXmlKind* Find(int kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

namespace XmlKinds {

QString TemplateFile(int kind) {
  const auto* k = Find(kind);
  return k ? QString::fromUtf8(k->file) : QString();
}

QString ElementName(int kind) {
  const auto* k = Find(kind);
  return k ? QString::fromUtf8(k->element) : QString();
}

QString KindName(int kind) {
  const auto* k = Find(kind);
  // The only lookup with a non-empty fallback text.
  return k ? QString::fromUtf8(k->name) : QStringLiteral("НЕИЗВЕСТНО");
}

// Exact, case-sensitive comparison with each row's element name.
int KindOfElement(const QString& element) {
  for (const auto& k : kKinds)
    if (element == QString::fromUtf8(k.element)) return k.kind;
  return 0;
}

}  // namespace XmlKinds
