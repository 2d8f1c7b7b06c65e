#pragma once

// OK's checks and the process priority: the first file type (built-in rows 0 and 1 aside) whose identifier
// is blank, and the nice value of a priority choice.

class TFileTypesArray;

// Index of the first file type from 2 on whose identifier is empty after trimming; -1 when none.
int FirstBlankFileTypeId(const TFileTypesArray &ATypes);
// The nice value of priority 0 (idle), 1 (normal) and 2 (high); higher choices count as high.
int NiceForPriority(int APriority);
// Sets this process's nice value; false when the system refuses (raising needs a right).
bool ApplyProcessNice(int ANice);
