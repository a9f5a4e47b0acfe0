/*
 * Builds a help window with a text browser and a Close button. It loads the Markdown document that
 * ShippedFiles::Find locates under doc/, and takes the window title from the document's first
 * block. The browser opens no links itself; the anchorClicked handler sends them on. A fragment
 * link within the same file goes to GoToHeading, which compares the anchor of each heading block
 * with the fragment. Other local or relative links load in the browser, and links with other
 * schemes go to the desktop. loaded_ becomes true only after a file was found and loaded.
 */
#include "ui/common/help_form.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/shipped_files.h"

THelpForm::THelpForm(const QString& programFolder, const QString& document, QWidget* parent)
    : QDialog(parent), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("THelpForm"));
  setWindowTitle(QStringLiteral("Справка"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  browser_->setObjectName(QStringLiteral("TB_Help"));
  // Links inside the guide move within it; others go to the system browser.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme().isEmpty() || url.isLocalFile()) {
      // The browser hands a link "#heading" over resolved against the guide's
      // own file; headings of a Markdown text have no anchors to scroll to.
      const bool here = url.path().isEmpty() || url.adjusted(QUrl::RemoveFragment) == browser_->source().adjusted(QUrl::RemoveFragment);
      if (!url.fragment().isEmpty() && here) GoToHeading(url.fragment(QUrl::FullyDecoded));
      else if (url.isRelative() || url.isLocalFile()) browser_->setSource(browser_->source().resolved(url));
      return;
    }
    QDesktopServices::openUrl(url);
  });

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("BB_Close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addWidget(buttons);
  resize(900, 700);

  const QString path = ShippedFiles::Find(programFolder, QStringLiteral("doc/") + document);
  if (path.isEmpty()) {
    browser_->setPlainText(QStringLiteral("Файл справки не найден: ") + document);
    return;
  }
  // The search path is the document's own folder, so images named relative to it are found.
  browser_->setSearchPaths({QFileInfo(path).absolutePath()});
  browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
  // The window is titled by the first block when it has text; otherwise "Справка" stays.
  const QString title = browser_->document()->firstBlock().text().trimmed();
  if (!title.isEmpty()) setWindowTitle(title);
  loaded_ = true;
}

QString THelpForm::HeadingAnchor(const QString& heading) {
  QString anchor;
  // Letters, digits, dashes and underscores are kept in lower case, each blank becomes a dash, and
  // any other character is dropped. So "Первый запуск" gives "первый-запуск", and "A. B" gives
  // "a-b".
  for (const QChar c : heading.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_') anchor += c;
    else if (c.isSpace()) anchor += '-';
  }
  return anchor;
}

bool THelpForm::GoToHeading(const QString& fragment) {
  // The fragment is percent-decoded here too, so a caller may pass it either encoded or decoded.
  const QString wanted = QUrl::fromPercentEncoding(fragment.toUtf8());
  for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 0 || HeadingAnchor(b.text()) != wanted) continue;
    QTextCursor c(b);
    browser_->setTextCursor(c);
    // Put the heading at the top, not just somewhere on the screen.
    browser_->moveCursor(QTextCursor::End);
    browser_->setTextCursor(c);
    browser_->ensureCursorVisible();
    return true;
  }
  // No heading block matched; the view and cursor are left where they were.
  return false;
}
