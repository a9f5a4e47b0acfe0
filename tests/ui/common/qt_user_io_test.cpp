#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "ui/common/qt_user_io.h"
#include "ui/ui_test_support.h"

namespace {

class TRecordingView : public TProgressView {
public:
  QList<int> progress;
  QStringList status;
  void ShowProgress(int percent) override { progress << percent; }
  void ShowStatus(const QString& text) override { status << text; }
};

// While it lives, answers every question box Yes or No and keeps its text.
class TAnswerEveryBox {
public:
  explicit TAnswerEveryBox(bool yes) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, yes] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      asked << box->text();
      QTest::mouseClick(box->findChild<QPushButton*>(yes ? "BB_Yes" : "BB_No"), Qt::LeftButton);
    });
    timer_.start();
  }
  QStringList asked;

private:
  QTimer timer_;
};

TEST(QtUserIo, ProgressIsClampedAndGoesToTheView) {
  TQtUserIo io;
  TRecordingView view;
  io.SetProgressView(&view);
  for (int p : {-3, 0, 55, 100, 180}) io.Progress(p);
  io.Status("Обработка записей");
  EXPECT_EQ(view.progress, (QList<int>{0, 0, 55, 100, 100}));
  EXPECT_EQ(view.status, QStringList{"Обработка записей"});
}

// Escape during a long run: the poll reports it, and the run's own
// question is the only one the user sees; Yes stops, No goes on.
TEST(QtUserIo, EscapeDuringLongWorkAsksTheRunsQuestionOnce) {
  TQtUserIo io;
  QLineEdit anywhere;
  anywhere.show();
  // No Escape: no question, go on.
  EXPECT_FALSE(io.CancelRequested());

  struct TCase {
    const char* question;
    bool answerYes;
  };
  for (const TCase& c : {TCase{"Прервать обработку данных ?", true}, TCase{"Прервать обработку данных ?", false},
                         TCase{"Прервать загрузку пачки ?", true}}) {
    QTest::keyClick(&anywhere, Qt::Key_Escape);
    // Every question box that opens is answered and counted.
    TAnswerEveryBox boxes(c.answerYes);
    const bool stopped = io.CancelRequested() && io.Ask(QString::fromUtf8(c.question));
    EXPECT_EQ(stopped, c.answerYes) << c.question;
    EXPECT_EQ(boxes.asked, QStringList{QString::fromUtf8(c.question)});
    // The key press is used up.
    EXPECT_FALSE(io.CancelRequested());
    EXPECT_EQ(boxes.asked.size(), 1) << c.question;
  }
}

// A long run polls and then asks its own question: one box for the one
// Escape, and a later question is shown as usual.
TEST(QtUserIo, TheRunsOwnQuestionAfterAConfirmedStopIsNotAskedAgain) {
  TQtUserIo io;
  QLineEdit anywhere;
  anywhere.show();
  QTest::keyClick(&anywhere, Qt::Key_Escape);
  int boxes = 0;
  OnNextModal([&](QWidget* w) {
    ++boxes;
    QTest::mouseClick(w->findChild<QPushButton*>("BB_Yes"), Qt::LeftButton);
  });
  ASSERT_TRUE(io.CancelRequested());
  EXPECT_TRUE(io.Ask("Прервать обработку данных ?"));
  EXPECT_EQ(boxes, 1);
  // The answer counts once: a later question is shown again.
  OnNextModal([&](QWidget* w) {
    ++boxes;
    QTest::mouseClick(w->findChild<QPushButton*>("BB_No"), Qt::LeftButton);
  });
  EXPECT_FALSE(io.Ask("Другой вопрос ?"));
  EXPECT_EQ(boxes, 2);
}

TEST(QtUserIo, EscapeBeforeTheWorkStartsIsForgotten) {
  TQtUserIo io;
  QLineEdit anywhere;
  anywhere.show();
  QTest::keyClick(&anywhere, Qt::Key_Escape);
  io.ClearCancel();
  EXPECT_FALSE(io.CancelRequested());
}

TEST(QtUserIo, MessagesShowTheirKindAndText) {
  TQtUserIo io;
  struct TCase {
    std::function<void()> show;
    QString caption;
    QMessageBox::Icon icon;
  };
  const std::vector<TCase> cases = {
      {[&] { io.Error("Нет файла"); }, "Ошибка", QMessageBox::Critical},
      {[&] { io.Warning("Нет файла"); }, "Предупреждение", QMessageBox::Warning},
      {[&] { io.Info("Нет файла"); }, "Информация", QMessageBox::Information},
  };
  for (const TCase& c : cases) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    OnNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->accept();
    });
    c.show();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(text, "Нет файла");
    EXPECT_EQ(icon, c.icon);
  }
}

TEST(QtUserIo, ChooserFiltersInQtForm) {
  EXPECT_EQ(TQtUserIo::QtFilter("Программы (*.exe)|*.exe|Все файлы (*.*)|*.*"),
            "Программы (*.exe);;Все файлы (*.*)");
  EXPECT_EQ(TQtUserIo::QtFilter("Пачки|*.txt;*.xml"), "Пачки (*.txt *.xml)");
}

}  // namespace
