/*
 * Gives the played-history titles interface its out-of-line virtual destructor.
 */
#include "mainwindow/services/played_history.h"

IPlayedHistoryTitles::~IPlayedHistoryTitles() = default;
