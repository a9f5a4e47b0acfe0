#pragma once
// The entry dialogs of foreign data: TImportForm ("Загрузка данных") and
// TExportForm ("Экспорт данных"). They ask for the kind and the file and
// hand over to the DBF window, the template editor or the pack loading.
#include <QDialog>
#include <functional>
#include <memory>

class TDataBox;
class TMainForm;
namespace Ui {
class TImportForm;
class TExportForm;
}

// The last template of each direction, kept while the program runs.
struct TImportMemory {
  static QString& ImportTemplate();
  static QString& ExportTemplate();
};

// "C:\Data\list.txt" -> ("C:\Data\", "list.txt"); either separator counts.
std::pair<QString, QString> SplitFileName(const QString& path);

class TImportForm : public QDialog {
  Q_OBJECT
public:
  TImportForm(TDataBox& box, QWidget* parent = nullptr);
  ~TImportForm() override;
  // The pack loading of the packs window; the default one chooses a file
  // and loads it.
  std::function<void()> loadPacks;
  void Run();

private:
  void Update();
  std::unique_ptr<Ui::TImportForm> ui_;
  TDataBox& box_;
};

class TExportForm : public QDialog {
  Q_OBJECT
public:
  TExportForm(TDataBox& box, QWidget* parent = nullptr);
  ~TExportForm() override;
  void Run();

private:
  void Update();
  std::unique_ptr<Ui::TExportForm> ui_;
  TDataBox& box_;
};

// Makes MM_Import and MM_Export of the main window usable.
void RegisterImportCommands(TMainForm& main, TDataBox& box);
