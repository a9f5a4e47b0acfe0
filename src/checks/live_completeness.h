#pragma once
// TLiveCompleteness: whether a person's data of a work mode and the data
// module's reporting year are complete, asked the one way the person
// list's "НД" mark, the filter and pack forming ask it. The mark kept in
// FULLINFSET answers where the field has a place for the year; a later
// year has none, and the check rules are asked over the person's rows.
#include <QString>
#include <memory>
#include <optional>

class TDataBox;
class TUserIo;
class TCompleteness;
class TDataBoxCheckData;

class TLiveCompleteness {
public:
  // io: where a broken rule is reported (once per object); the data
  // module's by default.
  explicit TLiveCompleteness(TDataBox& box, TUserIo* io = nullptr);
  ~TLiveCompleteness();
  TLiveCompleteness(const TLiveCompleteness&) = delete;
  TLiveCompleteness& operator=(const TLiveCompleteness&) = delete;

  // The kept answer for a FULLINFSET text; nullopt when the year lies past
  // the kept marks and the rules have to be asked.
  static std::optional<bool> Kept(const QString& fullInfSet, int mode, int year);

  // The data module's current person, its child tables restricted to it
  // and the reporting year. A rule that cannot be evaluated counts as
  // incomplete.
  bool Complete(int mode) { return Complete(mode, -1); }
  // The same, the kept mark read for this year (-1: the reporting year).
  bool Complete(int mode, int year);
  // The current person's kept mark alone; nullopt when the rules must be
  // asked, the child tables then first put on the person.
  std::optional<bool> KeptMark(int mode, int year);

  // The person at a record of PersInf.dbf. When the rules must be asked
  // the data module's cursor goes there and back; nullopt when it may not
  // move now (the person record is being written, or a bulk or busy run
  // of the data module holds the tables).
  std::optional<bool> CompleteAt(quint32 recNo, const QString& fullInfSet, int mode);

  // The person list's mark of the data module's current person in its
  // work mode and year: "ВД" when the document went into a pack, "НД" when
  // the data are not complete, else empty.
  QString Flags();

private:
  bool AskRules(int mode);

  TDataBox& box_;
  TUserIo* io_;
  std::unique_ptr<TDataBoxCheckData> data_;
  std::unique_ptr<TCompleteness> rules_;
};
