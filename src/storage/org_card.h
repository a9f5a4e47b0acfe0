#pragma once
// The rules of the organisation card: which control edits which
// Organiz.dbf field and what it accepts, the checks of "Продолжить" in
// their order, what is written to the row, and adding, editing and
// switching organisations. The card window and `kvaris-cli org` both call
// these, so both refuse the same values with the same messages.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TDataBox;
class TDbTable;
class TUserIo;
namespace Dbf {
class TDbfTable;
}

// What a control lets through while typing.
enum class TOrgInput {
  Any,          // any character
  DigitsOnly,   // digits (and backspace); anything else dropped silently
  NoLatin,      // "A".."z" dropped with a beep, keyboard switched to Russian
  RegNumMask,   // digits in the groups 999-999-999999
  Choice,       // chosen from the legal-form classifier
};

enum class TOrgField {
  RegNum, FullName, ShortName, INN, KPP, PostHead, NameHead, PostOper, NameOper, BuhName, OrgForm,
  CodeIP, CodeJP, OPFRName,
};

struct TOrgFieldInfo {
  TOrgField field;
  const char* control;  // objectName of the card's control
  const char* caption;
  const char* column;   // Organiz.dbf field
  int width;            // characters (the mask's digits for the number)
  TOrgInput input;
  const char* option;   // kvaris-cli option
};

// The organisation's values as the card shows them. The registration
// number is kept as digits, without the dashes.
struct TOrgData {
  QString regNum, fullName, shortName, inn, kpp, postHead, nameHead, postOper, nameOper, buhName, orgForm,
      codeIP, codeJP, opfrName;
  QString viewName, wdir;  // set by Complete

  QString& operator[](TOrgField f);
  const QString& operator[](TOrgField f) const;
};

// The first failed check: its message and the control that gets the focus.
struct TOrgProblem {
  TOrgField field;
  QString message;
};

class TOrgCard {
public:
  static const std::array<TOrgFieldInfo, 14>& Fields();
  static const TOrgFieldInfo& Info(TOrgField f);
  static const TOrgFieldInfo* InfoByControl(const QString& objectName);

  // ------------------------------------------------------------ typing

  // Is the character let through by the control? beep is set when a
  // dropped character should beep and switch the layout to Russian.
  static bool AcceptsChar(TOrgField f, QChar c, bool* beep = nullptr);
  // A whole value given at once (the command line, a paste): the message
  // when the control could not have taken it, or nothing.
  static std::optional<QString> InputProblem(TOrgField f, const QString& value);

  // "087-001-012345", "087001012345", "87-1-12345" -> "087001012345"
  // (groups padded as the mask shows them); nullopt when it is not three
  // groups of at most 3, 3 and 6 digits, or twelve digits. Empty stays empty.
  static std::optional<QString> RegNumDigits(const QString& text);
  // "087001012345" -> "087-001-012345" (short input gives short groups).
  static QString RegNumMasked(const QString& digits);

  // The region below the registration number: the first group without
  // leading zeros looked up in CLReg.dbf; empty when not found (the card
  // then shows "НЕ ОПРЕДЕЛЕНО ").
  static QString RegionOf(TDataBox& box, const QString& regDigits);
  static QString RegionText(TDataBox& box, const QString& regDigits, bool* found = nullptr);

  // ------------------------------------------------------------ the row

  static TOrgData Read(const Dbf::TDbfTable& row);
  static void Write(const TOrgData& d, Dbf::TDbfTable& row);

  // ------------------------------------------------------------ "Продолжить"

  // The checks in the card's order. The two questions go to io; a Yes to
  // the KPP question empties d.kpp. Returns the first failure (its
  // message is not shown here).
  static std::optional<TOrgProblem> Check(TOrgData& d, TUserIo& io);
  // After the checks: double quotes in the names become apostrophes, the
  // display name is composed, and a blank folder gets a new one.
  static void Complete(TOrgData& d, TDataBox& box);
  // "ООО 'Ромашка' (087-001-012345)"
  static QString ViewName(const TOrgData& d);

  // ------------------------------------------------------------ the list

  // Check, Complete and write into the row of org (in Append or Edit);
  // the caller posts. On failure the message is shown through io and the
  // row is left as it was.
  static std::optional<TOrgProblem> Accept(TOrgData& d, TDataBox& box, TDbTable& org);
  // Adds an organisation through the card's checks and posts it. The
  // organisation does not become current. Throws TKvError with the
  // message on a failed check (the row is cancelled).
  static void Add(TDataBox& box, TOrgData d);
  // Edits the Dbf_Organiz row the table stands on. Throws as Add (the
  // edit is cancelled). The current organisation's display name follows.
  static void EditRow(TDataBox& box, TOrgData d);
  // Positions Dbf_Organiz on the organisation named by key: its folder
  // ("Org2" or "Org2\"), its registration number (with or without
  // dashes) or its display name. False when none matches.
  static bool Find(TDataBox& box, const QString& key);
  // Makes the organisation named by key current (reopening its folder).
  // Throws TKvError when there is none or its folder is refused.
  static void Switch(TDataBox& box, const QString& key);
};
