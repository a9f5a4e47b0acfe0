#pragma once
// Between a card control's text and the fields of its table: loading a
// row into texts and turning texts into field values. Turning never
// writes; it fails with the message for the user before any table is
// touched.
#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "person/person_bindings.h"
#include "platform/error.h"

class TDataBox;
namespace Dbf {
class TDbfTable;
}

namespace Person {

// A text the card cannot save: the message and the control to focus.
class TCardError : public TKvError {
public:
  TCardError(const QString& text, QString control) : TKvError(text), control_(std::move(control)) {}
  const QString& Control() const { return control_; }

private:
  QString control_;
};

// Field values for one table, in the order they are to be set; a null
// QVariant empties the field.
using TFieldValues = std::vector<std::pair<QString, QVariant>>;

QString DateText(const QDate& d);  // "dd.mm.yyyy", "" for a null date

// A text of "dd.mm.yyyy": its day, month and year when the text has that
// shape with digits (a day or month of 00 allowed); false otherwise.
bool SplitDateText(const QString& text, int& day, int& month, int& year);
bool IsEmptyDateText(const QString& text);  // "", blanks, "  .  .    "
// A valid calendar date from "dd.mm.yyyy" (or "yyyy-mm-dd"); null otherwise.
QDate ParseDateText(const QString& text);

// The text a control shows for the current row of its table (a table
// without a current row shows empty texts).
QString LoadText(TDataBox& box, const TPersonBinding& b, const Dbf::TDbfTable& row);

// The field values the control's text saves. Throws TCardError.
void SaveValues(TDataBox& box, const TPersonBinding& b, const QString& text, const QDate& today, TFieldValues& out);

// A text that a field refuses ("Недопустимый символ …"); empty when fine.
QString RefusedText(const TPersonBinding& b, const QString& text);

}  // namespace Person
