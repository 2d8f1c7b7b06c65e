#pragma once

// The settings every teaser shares, as the "Global Teaser Settings" dialog shows them: the times in seconds
// with one decimal (the settings keep milliseconds), the file-type filter and the minimum rating.

class TPlayerIni;

struct TTeaserSettings
{
    double FadeIn = 0, Mix = 0, FadeOut = 0; // seconds, 0..60
    double ExcludeShort = 0;                 // seconds, 0..600
    double ExcludeLong = 0;                  // seconds, 0..2000
    bool ExFileTypes = true;
    int MinTrackRating = 0; // 0..10

    static TTeaserSettings From(const TPlayerIni &AIni);
    // Each time rounded to whole milliseconds.
    void StoreTo(TPlayerIni &AIni) const;
};
