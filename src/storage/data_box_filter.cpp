// The saved person filter of the data module: the hand-filled tag "Filter"
// of Filter.nsx in the organisation folder, and Filter.dat beside it.
#include <QFile>

#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/data_box_names.h"
#include "storage/folder_rules.h"

using namespace DataBoxNames;

QString TDataBox::FilterIndexPath() const { return TFolderRules::FilePath(cfg_.OrgFolder, QStringLiteral("Filter.nsx")); }

// filterOn_ becomes true only after the index opened and its tag took. On any TKvError the index
// is closed (its own errors ignored), the order goes back to FIO and the error is passed on.
void TDataBox::InstallPersonFilter() {
  TDbTable& pers = Get(kPersInfo);
  const QString path = FilterIndexPath();
  try {
    pers.OpenIndex(path);
    pers.SetTag(QStringLiteral("Filter"));
  } catch (const TKvError&) {
    try {
      pers.CloseIndex(path);
    } catch (const TKvError&) {
    }
    filterOn_ = false;
    pers.SetTag(QStringLiteral("FIO"));
    throw;
  }
  filterOn_ = true;
}

// The tag goes back to FIO before the index closes, so the table is not left ordered by a closed
// file. Close errors are ignored, and the files are removed even when the person table is not
// open.
void TDataBox::RemovePersonFilter(bool dropConditions) {
  filterOn_ = false;
  const QString path = FilterIndexPath();
  if (TDbTable* pers = Table(kPersInfo); pers && pers->IsOpen()) {
    pers->SetTag(QStringLiteral("FIO"));
    try {
      pers->CloseIndex(path);
    } catch (const TKvError&) {
    }
  }
  QFile::remove(path);
  if (dropConditions) QFile::remove(TFolderRules::FilePath(cfg_.OrgFolder, QStringLiteral("Filter.dat")));
}
