// Every window test needs one QApplication; it is made before the first
// test runs (never while the tests are only listed).
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class TQtApplicationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!qApp) {
      static int argc = 1;
      static char name[] = "test_ui";
      static char* argv[] = {name, nullptr};
      app_ = new QApplication(argc, argv);
    }
  }

private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

}  // namespace
