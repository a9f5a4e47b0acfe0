// Starting the data module again on the same options, as at start-up: the
// classifier editor needs it after the last organisation was deleted.
#include "storage/data_box.h"

void TDataBox::Restart() {
  const TDataBoxOptions options = options_;
  Finish();
  Create(options);
}
