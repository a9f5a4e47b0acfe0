#pragma once
// The person card's bindings: which editing control of which tab loads
// and saves which field of which table, per work mode. The list is data:
// each tab names its controls, the control name carries the field (two
// letters for the kind of control, one for the tab group, "_", then the
// field: "LE1_Fam" edits FAM), and the tab decides the table.
#include <QList>
#include <QString>
#include <QStringList>

namespace Person {

// How a control's text becomes a field value and back.
enum class TBindKind {
  UpperText,   // look-up and plain edits: trimmed, upper case
  Text,        // mask edits: trimmed
  Number,      // N fields (kopecks kept exact: the text is stored as typed)
  Date,        // empty mask saves an empty date
  FillDate,    // DATEREG, DATEANKT, FILLDATE, DATEDECLAP: empty takes today
  BirthDate,   // BIRTHDAY with DAYBIRTH, MONBIRTH, YEARBIRTH
  BirthType,   // TBIRTHDAY, TBIRTHPL: "ОСОБАЯ"/"ОСОБОЕ" 2, else 1
  Sex,         // "М" shows as "МУЖСКОЙ", "Ж" as "ЖЕНСКИЙ"
  Country,     // a country code shown by its name
  DocType,     // an identity-document number shown by its code
  DopCode,     // "АВИА" 1, else 0
  Cancel,      // CANCNAME, CANCSETL: "ОТМЕНА" 1, else 0
  DataMark,    // "ПРЕДСТАВЛЯЛИСЬ" 1, "БУДУТ" 2
  Check,       // L fields
};

struct TPersonBinding {
  QString control;    // "LE1_Fam"
  QString tab;        // "TS_Anketa"
  QString table;      // data module object, "Dbf_PersInfo"
  QString loadField;  // field the control is loaded from
  QString saveField;  // field the control is saved into
  TBindKind kind = TBindKind::UpperText;
};

class TPersonBindings {
public:
  // The bindings of a work mode (1..8) in tab order; empty for others.
  static const QList<TPersonBinding>& ForMode(int mode);
  // The tabs of the card that a mode shows, in order (sub-tabs included).
  static QStringList TabsOfMode(int mode);
  // The address tabs of a mode in pairs: registration, then residence
  // ("TS_Address", "TS_FAddress"), for the copy buttons.
  static QList<std::pair<QString, QString>> AddressTabPairs(int mode);
  // Every control of every mode, once each.
  static QStringList AllControls();

  // "LE1_Fam" -> "Fam".
  static QString FieldOfControl(const QString& control);
  // The table object of a tab's controls, "" for an unknown tab.
  static QString TableOfTab(const QString& tab, const QString& field);

  // The binding of a control in a mode, or of the first control that
  // saves a field (case-insensitive); nullptr when none.
  static const TPersonBinding* FindControl(int mode, const QString& control);
  static const TPersonBinding* FindField(int mode, const QString& table, const QString& field);
  static const TPersonBinding* FindField(int mode, const QString& field);

  // The texts a list control offers ("МУЖСКОЙ", "ЖЕНСКИЙ" …); empty for
  // free text.
  static QStringList Choices(TBindKind kind, const QString& field = QString());
};

}  // namespace Person
