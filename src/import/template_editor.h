#pragma once
// What the template editor decides, without its window: the rows of the
// template being composed, the checks of "Добавить >" and "Изменить",
// their order in either layout, and turning the rows and boxes into the
// template file's configuration (to save it or to run it).
#include <QList>
#include <QString>

class TUserIo;
class TTemplateTextFile;

struct TTemplateRow {
  QString name;  // "PersInfo.FAM", at most 25 characters
  int no = 0;    // field number (delimited)
  int type = 0;  // template type code 0..6
  int pos = 0;   // start column (fixed)
  int len = 0;   // width (fixed)
};

// A field of the program's tables that a template can name.
struct TTemplateSource {
  QString caption;      // "Персон.данные:Фамилия"
  QString name;         // "PersInfo.FAM"
  int type = 0;         // template type code
  QString typeCaption;  // "Строка"
};

class TTemplateEditor {
public:
  explicit TTemplateEditor(TUserIo& io) : io_(io) {}

  // PersInf.dbf, Stage.dbf, PersDue.dbf in this order.
  static QList<TTemplateSource> Sources();
  // The caption of a template type as the type box shows it.
  static QString TypeCaption(int type);

  const QList<TTemplateRow>& Rows() const { return rows_; }
  int Find(const QString& name) const;  // case aside; -1 when absent

  // The row's fields as the boxes hold them. False (a message shown)
  // when a number box is not a number or the name is taken.
  bool Add(const QString& name, int type, const QString& no, const QString& pos, const QString& len);
  // The row of that name (else the current row) takes the values.
  bool Change(int current, const QString& name, int type, const QString& no, const QString& pos, const QString& len);
  void Remove(int row);
  void Clear();

  bool Delimited() const { return delimited_; }
  void SetDelimited(bool on);
  // The boxes: separator, quote (1 or 2 characters), date separator, code page.
  QString fieldSep = QStringLiteral(",");
  QString strSep = QStringLiteral("\"");
  QString dateSep = QStringLiteral("/");
  bool dos = false;
  bool changed = false;

  // Configures the file from the rows and boxes.
  void Fill(TTemplateTextFile& f) const;
  // Reads a template into the rows and boxes; false (rows kept) on failure.
  bool Open(const QString& path, TTemplateTextFile& f);
  // Writes the rows and boxes as a template.
  bool Save(const QString& path, TTemplateTextFile& f);

  bool WantsStages() const;
  bool WantsDues() const;

private:
  bool Numbers(const QString& no, const QString& pos, const QString& len, int& n, int& p, int& l);
  void Order(bool renumber);
  TUserIo& io_;
  QList<TTemplateRow> rows_;
  bool delimited_ = false;
};
