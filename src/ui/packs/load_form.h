#pragma once
// TLoadForm ("Загрузка пачек документов ПФР"): the chooser of a pack file
// to load. Folders on the left, their files beside them, and what the
// chosen file's header says; "Загрузить" is enabled only for a recognised
// pack of a kind that loads. Nothing is written while choosing.
#include <QDialog>
#include <memory>

#include "packs/pack_source.h"

class QFileSystemModel;

namespace Ui {
class TLoadForm;
}

class TLoadForm : public QDialog {
  Q_OBJECT
public:
  // startFolder: LoadPath, or the home folder when empty.
  explicit TLoadForm(const QString& startFolder, QWidget* parent = nullptr);
  ~TLoadForm() override;

  // Modal; the file chosen, empty when cancelled.
  static QString Choose(const QString& startFolder, QWidget* parent = nullptr);

  void OpenFolder(const QString& folder);
  // Selects a file of the current folder and shows its information.
  void SelectFile(const QString& path);
  QString SelectedFile() const { return file_; }
  const TPackFileInfo& Info() const { return info_; }

private:
  void ShowInfo(const QString& path);

  std::unique_ptr<Ui::TLoadForm> ui_;
  QFileSystemModel* folders_ = nullptr;
  QFileSystemModel* files_ = nullptr;
  QString file_;
  TPackFileInfo info_;
};
