/*
 * Asks for the name of the first organisation in a modal dialog built in code and writes that name
 * into the given Organiz row. Cancel returns false and leaves the row untouched. OK returns true
 * once the three name fields are set. The data module argument is not used.
 */
#include "ui/first_organisation.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "storage/data_box.h"

// Until the organisation card is part of the program, the first
// organisation is asked for by its name only; the card completes it later.
bool AskFirstOrganisation(TDataBox&, TDbTable& organiz, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TFirstOrgForm"));
  dialog.setWindowTitle(QStringLiteral("Организация"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* hint = new QLabel(QStringLiteral("В базе данных нет ни одной организации.\nВведите наименование организации:"),
                          &dialog);
  layout->addWidget(hint);
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(&dialog);
  name->setObjectName(QStringLiteral("ED_ViewName"));
  name->setMaxLength(70);
  name->setMinimumWidth(360);
  form->addRow(QStringLiteral("Наименование"), name);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BB_Ok"));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BB_Cancel"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  // OK starts disabled and is enabled only while the trimmed text is non-empty, so a name of
  // spaces alone cannot be accepted.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
  QObject::connect(name, &QLineEdit::textChanged, &dialog, [buttons](const QString& t) {
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!t.trimmed().isEmpty());
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The trimmed name has every double quote turned into a single quote. SHORTNAME keeps only the
  // first 50 characters, so a 70-character name gives a 50-character short name, while VIEWNAME
  // and FULLNAME keep all of it.
  const QString text = name->text().trimmed().replace('"', '\'');
  organiz.SetString("VIEWNAME", text);
  organiz.SetString("SHORTNAME", text.left(50));
  organiz.SetString("FULLNAME", text);
  return true;
}
