/*
 * Gives the selected-file-names interface its out-of-line virtual destructor.
 */
#include "services/frames/selected_file_names.h"

ISelectedFileNames::~ISelectedFileNames() = default;
