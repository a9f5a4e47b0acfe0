#pragma once
// THelpForm: the user guide and the filling rules, shipped as Markdown
// files with the program and shown in a browser view. One window serves
// both; the Help menu opens it on the document asked for.
#include <QDialog>

class QTextBrowser;

class THelpForm : public QDialog {
  Q_OBJECT
public:
  // document: a file name under the shipped "doc" folder ("guide.md").
  THelpForm(const QString& programFolder, const QString& document, QWidget* parent = nullptr);

  // False (with the window showing why) when the document was not found.
  bool Loaded() const { return loaded_; }
  QTextBrowser* Browser() const { return browser_; }

  // Scrolls to the heading whose link name is fragment ("первый-запуск").
  bool GoToHeading(const QString& fragment);

  // The link name of a heading, as Markdown renderers make it.
  static QString HeadingAnchor(const QString& heading);

private:
  QTextBrowser* browser_;
  bool loaded_ = false;
};
