#pragma once

#include <QString>
#include <sys/types.h>

// Why something other than a regular file cannot serve where one is expected (the store, its
// lock), from the mode stat gives: "it is a FIFO, not a regular file".
QString notARegularFileReason(mode_t mode);

// The system's own words for an error number ("No space left on device").
QString systemErrorText(int errorNumber);
