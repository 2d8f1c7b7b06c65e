/*
 * Gives the played-history interface its out-of-line virtual destructor.
 */
#include "services/mainwindow/played_history.h"

IPlayedHistoryTitles::~IPlayedHistoryTitles() = default;
