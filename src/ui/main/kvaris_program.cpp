/*
 * Start brings the program up in a fixed order: Russian locale and translations, the
 * single-instance check, a splash showing progress, the data box, the main window with its parts
 * and the address classifier, then the window's first run. Each failure point releases what was
 * built so far and returns a result code. Finish releases in reverse order: it detaches the io
 * from the window, drops the window and the classifier, then finishes the box. The destructor
 * calls Finish, which copes with members that were never created.
 */
#include "ui/main/kvaris_program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "address/kladr_readers.h"
#include "platform/error.h"
#include "ui/codes/predpr_form.h"
#include "ui/main/main_form.h"
#include "ui/main/main_window_parts.h"
#include "ui/person/person_card_view.h"
#include "ui/common/qt_user_io.h"
#include "ui/main/single_instance.h"
#include "ui/main/splash_form.h"

TKvarisProgram::TKvarisProgram() : io_(std::make_unique<TQtUserIo>()) {}

TKvarisProgram::~TKvarisProgram() { Finish(); }

TKvarisProgram::TResult TKvarisProgram::Start(const TKvarisStart& start) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // The standard dialogs (print preview, file choice, message buttons) in
  // Russian, when the system has Qt's translations.
  static QTranslator* qtRussian = nullptr;
  // The static pointer installs the translator once per process; being parented to the
  // application, it lives as long as the application.
  if (!qtRussian) {
    qtRussian = new QTranslator(QCoreApplication::instance());
    if (qtRussian->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qtRussian);
  }
  QApplication::setApplicationName(QStringLiteral("Кварис"));
  QApplication::setApplicationDisplayName(QStringLiteral("Кварис"));

  instance_ = std::make_unique<TSingleInstance>(
      start.instanceKey.isEmpty() ? TSingleInstance::DefaultKey() : start.instanceKey);
  // Another copy answered, so this one stops before touching any data; Listen lets later copies
  // reach this one through Activate.
  if (instance_->AskRunningCopy()) return kOtherCopy;
  instance_->Listen();

  TFmSplash splash(start.version);
  splash.show();
  QCoreApplication::processEvents();
  io_->SetProgressView(&splash);
  // Each step is recorded in steps_ and shown on the splash.
  auto step = [&](int percent) {
    steps_ << percent;
    io_->Progress(percent);
  };

  TDataBoxOptions options;
  options.programFolder =
      start.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : start.programFolder;
  options.programVersion = start.version;
  options.iniPath = start.iniPath;
  options.baseFolder = start.baseFolder;
  options.firstOrganisation = [&splash](TDataBox& box, TDbTable& org) {
    // The splash is hidden so it does not cover the first organisation's card.
    splash.hide();
    const bool keep = AskFirstOrganisationCard(box, org, nullptr);
    splash.show();
    return keep;
  };

  step(20);
  box_ = std::make_unique<TDataBox>(*io_);
  try {
    box_->Create(options);
  } catch (const TDataBoxCancelled&) {
    // The splash is a local; the io's pointer to it is cleared before it goes out of scope.
    io_->SetProgressView(nullptr);
    box_.reset();
    return kCancelled;
  } catch (const TKvError& e) {
    io_->SetProgressView(nullptr);
    splash.hide();
    io_->Error(e.Text());
    box_.reset();
    return kFailed;
  }
  step(40);
  main_ = std::make_unique<TMainForm>(*box_, *io_);
  io_->SetParentWindow(main_.get());
  QObject::connect(instance_.get(), &TSingleInstance::Activate, main_.get(), [this] {
    main_->setWindowState((main_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main_->show();
    main_->raise();
    main_->activateWindow();
  });
  // The person card fills the window's tabs; the window owns it.
  TPersonCardView* card = AttachWindowParts(*main_, *box_);
  // The address classifier, when in use; a failure may switch it off.
  kladr_ = std::make_unique<TKladrReaders>();
  if (kladr_->Open(box_->Cfg(), *io_)) card->SetKladr(kladr_.get());
  step(60);
  // The work-period window is created by its own owner when it joins.
  step(80);
  try {
    // If the first run fails, the window is dropped before the box is finished, and the box before
    // it is released.
    main_->FirstRun();
  } catch (const TKvError& e) {
    splash.hide();
    io_->Error(e.Text());
    main_.reset();
    box_->Finish();
    box_.reset();
    return kFailed;
  }
  step(100);
  splash.Finish(start.splashMinMs);
  // From here on, progress shows in the main window, starting at 0.
  io_->SetProgressView(main_.get());
  io_->Progress(0);
  main_->show();
  return kStarted;
}

void TKvarisProgram::Finish() {
  // The io's pointers to the window are cleared before the window is destroyed.
  io_->SetProgressView(nullptr);
  io_->SetParentWindow(nullptr);
  main_.reset();
  if (kladr_) {
    kladr_->Close();
    kladr_.reset();
  }
  if (box_) {
    box_->Finish();
    box_.reset();
  }
}
