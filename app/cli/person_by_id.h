#pragma once
// The person a command names: by UNIQNUM, or by insurance number when the
// text has eleven digits or separators. The child tables follow it.
#include <QString>

class TDataBox;

void GoToPersonById(TDataBox& box, const QString& id);
