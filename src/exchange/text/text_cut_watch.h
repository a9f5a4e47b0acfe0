#pragma once
// TTextCutWatch: the text the readers cut. A record keeps at most its
// field's width of text and an address part its own; a reader stores what
// fits and goes on. The check of a pack file has to know what did not fit,
// so while a watch lives on a thread every cut made there is noted in it.
#include <QString>
#include <QStringView>
#include <vector>

struct TTextCut {
  QString field;  // "ИН41.Surname", "адрес: дом", an element's path
  int width = 0;
  int length = 0;
  bool part = false;  // a part of an address, not a whole field

  // "Значение "ИН41.Surname" длиннее допустимого: 45 знаков при ширине 40"
  QString Text() const;
};

class TTextCutWatch {
public:
  TTextCutWatch();   // cuts on this thread are noted here from now on
  ~TTextCutWatch();  // and in the watch before it again
  TTextCutWatch(const TTextCutWatch&) = delete;
  TTextCutWatch& operator=(const TTextCutWatch&) = delete;

  // What was cut since the last call.
  std::vector<TTextCut> Take();

  // The text cut to the width of a record's field.
  static QString Field(const QString& text, int width, int recordType, const char* field) {
    return text.size() <= width ? text : Cut(text, width, recordType, field);
  }
  // The text cut to the width of an address part or an element.
  static QString Part(const QString& text, int width, QStringView what, bool part = true) {
    return text.size() <= width ? text : Cut(text, width, what.toString(), part);
  }

private:
  static QString Cut(const QString& text, int width, int recordType, const char* field);
  static QString Cut(const QString& text, int width, const QString& what, bool part);
  std::vector<TTextCut> cuts_;
  TTextCutWatch* before_ = nullptr;
};
