#pragma once
// TLoadJournal: the writes of one loaded document, undone together when the
// document fails half-way.
#include "storage/write_journal.h"

class TLoadJournal final : public TWriteJournal {};
