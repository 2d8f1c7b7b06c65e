/*
 * Gives the ISelectedFileNames interface its out-of-line default destructor.
 */
#include "frames/services/selected_file_names.h"

ISelectedFileNames::~ISelectedFileNames() = default;
