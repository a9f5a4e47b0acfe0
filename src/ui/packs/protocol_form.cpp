/*
 * Shows a forming protocol's lines, joined by newlines, in a plain text field with one close
 * button.
 */
#include "ui/packs/protocol_form.h"

#include "ui_protocol_form.h"

TProtocolForm::TProtocolForm(const QStringList& lines, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TProtocolForm>()) {
  ui_->setupUi(this);
  ui_->ME_Protocol->setPlainText(lines.join(QLatin1Char('\n')));
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::accept);
}

TProtocolForm::~TProtocolForm() = default;
