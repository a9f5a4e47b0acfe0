// The table engine's cursor: field values read and set.
#include "platform/dbf/dbf_table_impl.h"

#include <cstring>
#include <sys/mman.h>

namespace Dbf {

// ------------------------------------------------------------ field setters

void TDbfTableImpl::PutText(int i, const QByteArray& bytes) {
  // Callers check the edit state; this only writes into the record buffer, cutting the bytes to
  // the field's width or padding them with blanks. With width 5, "abcdefg" becomes "abcde" and
  // "ab" becomes "ab   ".
  const TFieldLayout& f = hdr_.fields[i];
  QByteArray b = bytes.left(f.def.width);
  if (b.size() < f.def.width) b.append(f.def.width - b.size(), ' ');
  std::memcpy(FieldPtr(i), b.constData(), size_t(f.def.width));
}

// It always throws, so the switch cases that call it in the setters need no return after it.
[[noreturn]] void TDbfTableImpl::TypeMismatch(int i, const QString& what) const {
  throw TKvError(QStringLiteral("Поле %1 таблицы %2 не может принять %3")
                     .arg(hdr_.fields[i].def.name, Name(), what));
}

void TDbfTableImpl::SetNumber(int i, double v) {
  RequireEditing();
  const TFieldLayout& f = hdr_.fields[i];
  switch (f.def.type) {
    case TFieldType::Num:
    case TFieldType::Float: {
      // NumberText gives an empty result when the value cannot be written in the field's width and
      // decimals, and that case throws instead of storing a cut number.
      const QByteArray t = NumberText(v, f.def.width, f.def.decimals);
      if (t.isEmpty())
        throw TKvError(QStringLiteral("Значение %1 не помещается в поле %2 (N %3,%4) таблицы %5")
                           .arg(v, 0, 'f', f.def.decimals)
                           .arg(f.def.name)
                           .arg(f.def.width)
                           .arg(f.def.decimals)
                           .arg(Name()));
      PutText(i, t);
      return;
    }
    case TFieldType::Integer: {
      // The range is written as a negated pair of comparisons, so NaN fails both and is rejected
      // as well; a field narrower than the four bytes written is rejected too.
      if (f.def.width < 4 || !(v >= -2147483648.0 && v <= 2147483647.0)) TypeMismatch(i, QString::number(v));
      // It rounds half away from zero, so 2.5 is stored as 3 and -2.5 as -3.
      const qint32 n = qint32(std::llround(v));
      std::memcpy(FieldPtr(i), &n, 4);
      return;
    }
    case TFieldType::Double: {
      if (f.def.width < 8) TypeMismatch(i, QString::number(v));
      std::memcpy(FieldPtr(i), &v, 8);
      return;
    }
    case TFieldType::Currency: {
      if (f.def.width < 8) TypeMismatch(i, QString::number(v));
      // The amount is kept as a 64-bit count of ten-thousandths: 12.34567 times 10000 is 123456.7,
      // which is stored as 123457.
      const qint64 n = qint64(std::llround(v * 10000.0));
      std::memcpy(FieldPtr(i), &n, 8);
      return;
    }
    case TFieldType::Char:
      // Up to 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20". PutText then cuts
      // anything wider than the field.
      PutText(i, QByteArray::number(v, 'g', 15));
      return;
    default:
      TypeMismatch(i, QStringLiteral("число"));
  }
}

void TDbfTableImpl::SetDate(int i, const QDate& d) {
  RequireEditing();
  const TFieldLayout& f = hdr_.fields[i];
  // An invalid or null date goes on as day 0, which the getters below read back as an empty date.
  const qint64 jd = d.isValid() ? d.toJulianDay() : 0;
  switch (f.def.type) {
    case TFieldType::Date:
      PutText(i, DateText(jd));
      return;
    case TFieldType::DateTime: {
      if (f.def.width < 8) TypeMismatch(i, QStringLiteral("дату"));
      // This field holds the day number in its first four bytes and the time of day in the next
      // four. The time is always written as zero, so any time of day is lost.
      const qint32 j = qint32(jd);
      const qint32 ms = 0;
      std::memcpy(FieldPtr(i), &j, 4);
      std::memcpy(FieldPtr(i) + 4, &ms, 4);
      return;
    }
    case TFieldType::Char:
      // An invalid date gives empty bytes, which PutText turns into a blank field.
      PutText(i, d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() : QByteArray());
      return;
    default:
      TypeMismatch(i, QStringLiteral("дату"));
  }
}

void TDbfTableImpl::SetBool(int i, bool v) {
  RequireEditing();
  const TFieldLayout& f = hdr_.fields[i];
  if (f.def.type == TFieldType::Logical || f.def.type == TFieldType::Char) {
    PutText(i, QByteArray(1, v ? 'T' : 'F'));
    return;
  }
  // The value goes through SetNumber, so the field's width and decimals are checked as they are
  // for any other number.
  if (f.def.type == TFieldType::Num || f.def.type == TFieldType::Float) {
    SetNumber(i, v ? 1 : 0);
    return;
  }
  TypeMismatch(i, QStringLiteral("логическое значение"));
}

void TDbfTableImpl::SetEmpty(int i) {
  RequireEditing();
  const TFieldLayout& f = hdr_.fields[i];
  if (f.def.type == TFieldType::Memo) {
    // An empty pending memo makes Post write a pointer to block 0 without touching the memo file.
    memoPending_[i] = QByteArray();
    return;
  }
  // Any other type is reset to the bytes the blank record holds at this field's offset.
  std::memcpy(FieldPtr(i), Blank().constData() + f.offset, size_t(f.def.width));
}

void TDbfTableImpl::SetString(int i, const QString& s) {
  RequireEditing();
  const TFieldLayout& f = hdr_.fields[i];
  switch (f.def.type) {
    case TFieldType::Char:
      PutText(i, Encode(s));
      return;
    case TFieldType::Memo:
      // The memo text only waits in memoPending_; Post writes it to the memo file before the
      // record, which points at it.
      memoPending_[i] = Encode(s);
      return;
    case TFieldType::Date: {
      // Blank text empties the date instead of failing to parse.
      if (s.trimmed().isEmpty()) return SetEmpty(i);
      const QDate d = ParseDateString(s);
      if (!d.isValid())
        throw TKvError(QStringLiteral("Неверная дата \"%1\" для поля %2").arg(s, f.def.name));
      return SetDate(i, d);
    }
    case TFieldType::Logical: {
      const QString t = s.trimmed().toUpper();
      if (t.isEmpty()) return SetEmpty(i);
      // Both Latin and Cyrillic answers are accepted, after trimming and upper-casing: "да"
      // becomes "ДА" and sets true.
      if (t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("1") ||
          t == QLatin1String("TRUE") || t == QStringLiteral("Д") || t == QStringLiteral("ДА"))
        return SetBool(i, true);
      if (t == QLatin1String("F") || t == QLatin1String("N") || t == QLatin1String("0") ||
          t == QLatin1String("FALSE") || t == QStringLiteral("Н") || t == QStringLiteral("НЕТ"))
        return SetBool(i, false);
      throw TKvError(QStringLiteral("Неверное логическое значение \"%1\" для поля %2").arg(s, f.def.name));
    }
    default: {
      // Every type not handled above is treated as a number; blank text empties the field.
      if (s.trimmed().isEmpty()) return SetEmpty(i);
      double v = 0;
      if (!ParseNumberString(s, &v))
        throw TKvError(QStringLiteral("Неверное число \"%1\" для поля %2").arg(s, f.def.name));
      return SetNumber(i, v);
    }
  }
}

// The bytes are taken as they are, with no encoding. For a memo they become its pending text, and
// for any other field they are cut or padded to its width.
void TDbfTableImpl::SetRaw(int i, const QByteArray& b) {
  RequireEditing();
  if (hdr_.fields[i].def.type == TFieldType::Memo)
    memoPending_[i] = b;
  else
    PutText(i, b);
}

void TDbfTableImpl::SetValue(int i, const QVariant& v) {
  // An invalid or null variant empties the field, whatever the field's type.
  if (!v.isValid() || v.isNull()) return SetEmpty(i);
  switch (v.typeId()) {
    case QMetaType::QString: return SetString(i, v.toString());
    case QMetaType::QByteArray: return SetRaw(i, v.toByteArray());
    case QMetaType::QDate: return SetDate(i, v.toDate());
    // Only the date part is kept; SetDate stores no time of day.
    case QMetaType::QDateTime: return SetDate(i, v.toDateTime().date());
    case QMetaType::Bool: return SetBool(i, v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      // For a character field, a number goes through its text form and is encoded like any other
      // string.
      if (hdr_.fields[i].def.type == TFieldType::Char)
        return SetString(i, v.toString());
      return SetNumber(i, v.toDouble());
    default:
      return SetString(i, v.toString());
  }
}

// ------------------------------------------------------------ field getters

const TDbfRecord& TDbfTableImpl::Cur() {
  // The buffer is shown while there is a current record or an insert is open. Otherwise the data
  // pointer is null and each getter returns its empty value.
  cur_.Point(recNo_ || state_ == TEditState::Insert ? buf_.constData() : nullptr, recNo_);
  return cur_;
}

QByteArray TDbfTableImpl::RawOf(int i) {
  // Text set but not yet posted wins over the stored pointer, so reads during an edit see the new
  // memo.
  if (hdr_.fields[i].def.type == TFieldType::Memo) {
    auto it = memoPending_.constFind(i);
    if (it != memoPending_.constEnd()) return it.value();
  }
  return Cur().Raw(i);
}

bool TDbfTableImpl::IsEmptyField(int i) {
  if (hdr_.fields[i].def.type == TFieldType::Memo) {
    auto it = memoPending_.constFind(i);
    if (it != memoPending_.constEnd()) return it.value().isEmpty();
  }
  return Cur().IsEmpty(i);
}

QString TDbfTableImpl::StringOf(int i) {
  const TFieldLayout& f = hdr_.fields[i];
  const TDbfRecord& r = Cur();
  if (!r.Data()) return {};
  switch (f.def.type) {
    case TFieldType::Char: {
      // Trailing blanks and NULs cut before decoding (each byte is one
      // character, and only these two decode to blank and NUL): one string
      // made instead of three.
      const char* p = r.Field(i);
      int n = f.def.width;
      while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
      // The oem_ flag picks between the two code pages.
      return Text::Decode(p, n, oem_ ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251);
    }
    case TFieldType::Memo:
      return Decode(RawOf(i));
    case TFieldType::Num:
    case TFieldType::Float: {
      bool ok = false;
      const char* p = r.Field(i);
      ParseNumberText(p, f.def.width, &ok);
      // Text that does not parse as a number reads as empty. Otherwise the stored text is returned
      // as it is, not formatted again: " 12.50" gives "12.50".
      if (!ok) return {};
      // As QString::trimmed() would cut the Latin-1 text.
      auto space = [](char c) {
        const quint8 b = quint8(c);
        return b == ' ' || (b >= '\t' && b <= '\r') || b == 0x85 || b == 0xA0;
      };
      int from = 0, to = f.def.width;
      while (from < to && space(p[from])) ++from;
      while (to > from && space(p[to - 1])) --to;
      return QString::fromLatin1(p + from, to - from);
    }
    case TFieldType::Date:
    case TFieldType::DateTime: {
      // Day 0 means no date and reads as an empty string; for a DateTime field only the day part
      // is shown.
      const qint64 jd = r.JulianDay(i);
      return jd ? QDate::fromJulianDay(jd).toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case TFieldType::Logical: {
      const char c = *r.Field(i);
      // A blank, NUL or '?' flag is unknown and reads as empty, not as false.
      if (c == ' ' || c == '\0' || c == '?') return {};
      return r.Logical(i) ? QStringLiteral("T") : QStringLiteral("F");
    }
    case TFieldType::Integer:
    case TFieldType::Double:
    case TFieldType::Currency:
      // Binary numbers are shown with up to 15 significant digits, matching what SetNumber writes
      // into character fields.
      return QString::number(r.Number(i), 'g', 15);
    default:
      return Trimmed(Decode(QByteArray(r.Field(i), f.def.width)));
  }
}

double TDbfTableImpl::NumberOf(int i) {
  const TFieldLayout& f = hdr_.fields[i];
  const TDbfRecord& r = Cur();
  if (!r.Data()) return 0;
  switch (TDbfRecord::TypeOf(f.def.type)) {
    case Xb::TType::Num: return r.Number(i);
    case Xb::TType::Bool: return r.Logical(i) ? 1 : 0;
    case Xb::TType::Char: {
      double v = 0;
      // A character field is parsed from its trimmed text; text that does not parse reads as 0.
      return ParseNumberString(StringOf(i), &v) ? v : 0;
    }
    default: return 0;
  }
}

QDate TDbfTableImpl::DateOf(int i) {
  const TFieldLayout& f = hdr_.fields[i];
  const TDbfRecord& r = Cur();
  if (!r.Data()) return {};
  if (TDbfRecord::TypeOf(f.def.type) == Xb::TType::Date) {
    const qint64 jd = r.JulianDay(i);
    return jd ? QDate::fromJulianDay(jd) : QDate();
  }
  // Only character fields are parsed for a date; any other type gives an invalid date.
  if (f.def.type == TFieldType::Char) return ParseDateString(StringOf(i));
  return {};
}

bool TDbfTableImpl::BoolOf(int i) {
  const TFieldLayout& f = hdr_.fields[i];
  const TDbfRecord& r = Cur();
  if (!r.Data()) return false;
  switch (TDbfRecord::TypeOf(f.def.type)) {
    case Xb::TType::Bool: return r.Logical(i);
    case Xb::TType::Num: return r.Number(i) != 0;
    case Xb::TType::Char: {
      // Only these five answers read as true; any other text, including an empty one, reads as
      // false.
      const QString s = StringOf(i).trimmed().toUpper();
      return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1") ||
             s == QLatin1String("TRUE") || s == QStringLiteral("Д");
    }
    default: return false;
  }
}

QVariant TDbfTableImpl::ValueOf(int i) {
  // The emptiness check comes first, so a blank numeric or date field returns an invalid variant
  // rather than 0 or an invalid date.
  if (IsEmptyField(i)) return {};
  switch (TDbfRecord::TypeOf(hdr_.fields[i].def.type)) {
    case Xb::TType::Num: return NumberOf(i);
    case Xb::TType::Date: {
      const QDate d = DateOf(i);
      return d.isValid() ? QVariant(d) : QVariant();
    }
    case Xb::TType::Bool: {
      const char c = *Cur().Field(i);
      // An unknown '?' flag gives a null variant, as it gives an empty string in StringOf.
      if (c == '?') return {};
      return BoolOf(i);
    }
    default: return StringOf(i);
  }
}

}  // namespace Dbf
