#pragma once
// PackVerify: the built-in check of a pack file before it leaves. It reads
// the file with the readers that load packs (text of any readable version,
// XML 7.00) and runs every check over it; with lookups into a database it
// also judges the codes against the classifiers and a register against its
// payment order.
#include <QByteArray>
#include <QString>

#include "packs/verify/verify_finding.h"

class TVerifyLookups;

namespace PackVerify {

TVerifyReport File(const QString& path, TVerifyLookups* lookups = nullptr);
// The same over bytes already read; name is the file's name (it decides
// the format with the bytes and is itself checked; empty: not checked).
TVerifyReport Bytes(const QByteArray& bytes, const QString& name, TVerifyLookups* lookups = nullptr);

}  // namespace PackVerify
