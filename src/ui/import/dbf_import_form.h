#pragma once
// TDbfImportForm ("Импорт из DBF  "): draws the bindings between a foreign
// DBF table and the program's tables, saves and loads them, and runs the
// import or the export. The bindings live in TBindingSet, the runs in
// TDbfTransfer; the foreign table stays open while the window lives (read
// only for an import).
#include <QDialog>
#include <memory>

#include "import/binding_set.h"

class TDataBox;
namespace Dbf {
class TDbfTable;
}
namespace Ui {
class TDbfImportForm;
}

class TDbfImportForm : public QDialog {
  Q_OBJECT
public:
  // Opens the foreign table (throws TKvError when it cannot be opened).
  TDbfImportForm(TDataBox& box, const QString& folder, const QString& fileName, bool import,
                 QWidget* parent = nullptr);
  ~TDbfImportForm() override;

  int ShowImport();
  int ShowExport();

  void AddBinding();
  void DeleteBinding();
  void SaveBindings(const QString& path);
  void LoadBindings(const QString& path);
  bool RunTransfer();
  TBindingSet& Bindings() { return set_; }

private:
  void ShowLists();
  std::unique_ptr<Ui::TDbfImportForm> ui_;
  TDataBox& box_;
  std::unique_ptr<Dbf::TDbfTable> foreign_;
  QString path_;
  TBindingSet set_;
  bool import_ = true;
};
