#pragma once
// TFormFind ("Поиск"): surname, clock number or insurance number of the
// person to go to; filling one clears the other two. The search itself
// is Workspace::FindPerson.
#include <QDialog>
#include <memory>

#include "workspace/person_search.h"

class TDataBox;
class TUserIo;

namespace Ui {
class TFormFind;
}

class TFormFind : public QDialog {
  Q_OBJECT
public:
  TFormFind(TDataBox& box, TUserIo& io, QWidget* parent = nullptr);
  ~TFormFind() override;

  Workspace::TFindRequest Request() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<Ui::TFormFind> ui_;
  TUserIo& io_;
};
