/*
 * Collects the text cuts made on a thread. Constructing a watch makes it the thread's current one,
 * and destroying it restores the one before, so only the innermost watch notes cuts. Cut records
 * the field, width and full length, then keeps the first width characters.
 */
#include "exchange/text/text_cut_watch.h"

#include "exchange/text/record_catalogue.h"

namespace {
thread_local TTextCutWatch* current = nullptr;
}

QString TTextCut::Text() const {
  return QStringLiteral("Значение \"%1\" длиннее допустимого: %2 знаков при ширине %3").arg(field).arg(length).arg(width);
}

TTextCutWatch::TTextCutWatch() : before_(current) { current = this; }

TTextCutWatch::~TTextCutWatch() { current = before_; }

std::vector<TTextCut> TTextCutWatch::Take() {
  std::vector<TTextCut> out;
  // Swapping leaves the watch empty, so each cut is returned by one Take only.
  out.swap(cuts_);
  return out;
}

QString TTextCutWatch::Cut(const QString& text, int width, int recordType, const char* field) {
  if (current)
    current->cuts_.push_back(
        {RecordCatalogue::Tag(recordType) + QLatin1Char('.') + QLatin1String(field), width, int(text.size()), false});
  return text.left(width);
}

QString TTextCutWatch::Cut(const QString& text, int width, const QString& what, bool part) {
  if (current) current->cuts_.push_back({what, width, int(text.size()), part});
  return text.left(width);
}
