#pragma once
// TMassFieldsForm: the common frame of the mass-correction windows — one
// line per field with a tick box ("CH_" + field) and its value (a control
// named as the field), "Выполнить" (BB_Run) and "Отмена" (BB_Cancel).
// Typing a value ticks its field. The windows only collect the choice;
// the run is the core's.
#include <QDialog>
#include <QMap>
#include <QString>
#include <utility>
#include <vector>

class QGridLayout;
class QVBoxLayout;

class TMassFieldsForm : public QDialog {
  Q_OBJECT
public:
  // field -> text of every ticked field.
  QMap<QString, QString> Values() const;

protected:
  // fields: (field name, caption) in the window's order.
  TMassFieldsForm(const QString& name, const QString& title,
                  const std::vector<std::pair<QString, QString>>& fields, QWidget* parent);
  // Offers a fixed list instead of free text for a field (before show).
  void UseChoices(const QString& field, const QStringList& items);
  // The frame's layout: windows put their own controls above the fields.
  QVBoxLayout* Body() const { return body_; }
  void SetFieldsEnabled(bool on);

private:
  QVBoxLayout* body_ = nullptr;
  QGridLayout* grid_ = nullptr;
  std::vector<std::pair<QString, QString>> fields_;
};
