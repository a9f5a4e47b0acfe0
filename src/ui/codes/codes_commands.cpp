#include "ui/codes/codes_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "platform/error.h"
#include "storage/data_box.h"
#include "ui/codes/codes_form.h"
#include "ui/codes/predpr_form.h"
#include "ui/dues/add_pay_charge_form.h"
#include "ui/main/main_form.h"
#include "workspace/classifier_editor.h"

int OpenCodesForm(TMainForm& main, TDataBox& box, const QString& objectName) {
  std::function<bool(TDbTable&)> dialog;
  if (objectName.compare(QStringLiteral("Dbf_Organiz"), Qt::CaseInsensitive) == 0)
    dialog = [&box, &main](TDbTable& org) { return TPredprForm::Execute(box, org, &main); };
  else if (objectName.compare(QStringLiteral("Dbf_PayCharges"), Qt::CaseInsensitive) == 0)
    dialog = [&box, &main](TDbTable& order) { return TAddPayChargeForm::ExecuteOnRow(box, order, &main); };
  int result = QDialog::Rejected;
  bool restarted = false;
  try {
    TCodesForm form(box, objectName, Workspace::ClassifierCaption(objectName), dialog, &main);
    result = form.exec();
    restarted = form.Editor().Restarted();
  } catch (const TDataBoxCancelled&) {
    // No organisation was given after the last one went: the program ends.
    QCoreApplication::exit(0);
    return QDialog::Rejected;
  } catch (const TKvError& e) {
    main.Io().Error(e.Text());
    QCoreApplication::exit(1);
    return QDialog::Rejected;
  }
  // Whatever was added or deleted is offered, or no longer offered, at once.
  emit main.ClassifiersChanged();
  if (objectName.compare(QStringLiteral("Dbf_Organiz"), Qt::CaseInsensitive) == 0 || restarted) {
    main.RefreshOrganisations();
    main.RebuildList();
    emit main.OrganisationChanged();
    emit main.PersonChanged();
  }
  return result;
}

void RegisterCodesCommands(TMainForm& main, TDataBox& box) {
  if (auto* menu = main.findChild<QMenu*>(QStringLiteral("MM_Codes"))) {
    menu->clear();
    int group = -1;
    for (const Workspace::TClassifierTable& t : Workspace::ClassifierTables()) {
      if (group >= 0 && t.group != group) menu->addSeparator();
      group = t.group;
      QAction* a = menu->addAction(t.caption);
      a->setObjectName(QStringLiteral("MM_Code_") + t.objectName.mid(4));
      const QString object = t.objectName;
      QObject::connect(a, &QAction::triggered, &main, [&main, &box, object] { OpenCodesForm(main, box, object); });
    }
    // The payment orders are no classifier, but this editor is the only
    // place where an order once saved can be corrected: last, on their own.
    menu->addSeparator();
    QAction* orders = menu->addAction(Workspace::ClassifierCaption(QStringLiteral("Dbf_PayCharges")));
    orders->setObjectName(QStringLiteral("MM_Code_PayCharges"));
    QObject::connect(orders, &QAction::triggered, &main,
                     [&main, &box] { OpenCodesForm(main, box, QStringLiteral("Dbf_PayCharges")); });
  }
  // The menu itself opens nothing: it is usable whenever its items are.
  main.SetCommand(QStringLiteral("MM_Codes"), [] {});
  main.SetCommand(QStringLiteral("TB_CLOrganiz"), [&main, &box] { OpenCodesForm(main, box, QStringLiteral("Dbf_Organiz")); });
}
