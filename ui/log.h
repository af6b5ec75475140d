// The log in the start dialog's text window, the progress bar, and the per-entry
// progress report. The headless backend writes the log to standard error.
#pragma once

#include "platform/system_types.h"

void AppendLog(bool errorStyle, const char *text);
void LogMessage(const char *format, ...);
void LogLine(const char *text);
// Null format: only counts an error line; empty format: nothing; else an error line.
void LogError(const char *format, ...);
// Logs "Extracting %s" (or the skipping text); false when the run must stop.
bool ReportFileProgress(const char *fileName, bool skipped);
void SetProgress(int64 total, int64 done);
int PercentOf(uint32 done, uint32 total);
void FormatNumber(uint32 value, char *output);
// Takes and dispatches at most one waiting message.
void PumpOneMessage();
