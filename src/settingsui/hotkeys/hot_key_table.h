#pragma once

// The profile's hot keys as the hot-key window edits them: item i is action i, |Value| its key code and the
// sign its switch (below 0 switched off). Items 1 and 9 are two keys of one action with one switch; item 13
// carries only the switch of Alt+Click; item 12 is unused. Changes reach the profile at once.

#include <QList>
#include <QString>

class TProfile;

namespace orvanta {

class THotKeyTable
{
public:
    // The items the window shows, in its order.
    static const QList<int> &ShownItems();
    // The key's name on its box ("P", "Space", "F8", "NUM 5"); code 0 (no key) gives an empty text.
    static QString KeyToText(int AKey);
    // Keys a capture takes; the others (Tab, Esc, modifiers, arrows, ...) are ignored while capturing.
    static bool IsAcceptedKey(int AKey);

    // Missing items are appended with their defaults.
    explicit THotKeyTable(TProfile &AProfile);

    int Value(int AItem) const;
    QString KeyText(int AItem) const;
    // The switch of AItem's check box (item 1's follows items 1 and 9).
    bool IsActive(int AItem) const;
    // Switches AItem on or off (item 1 also switches item 9); a key of 0 stays 0.
    void SetActive(int AItem, bool AOn);
    // Every check box but the shared second start key.
    void SetAllActive(bool AOn);
    // Gives AKey to AItem, taking it from every item that had it; the item keeps its switch. False (and no
    // change) for a key a capture does not take.
    bool Assign(int AItem, int AKey);

    // The capture of a key box: what a key press during the window's life does.
    enum class TKeyResult { Ignored, Cancelled, Assigned, Close };
    // False for Alt+Click, which takes no key.
    bool StartCapture(int AItem);
    bool Capturing() const { return FCapture > 0; }
    int CaptureItem() const { return FCapture; }
    // AKey is a key code (Esc is 27): Esc cancels a capture, or closes the window when none runs.
    TKeyResult KeyPressed(int AKey);

private:
    void Pad();
    TProfile &FProfile;
    int FCapture = 0;
};

} // namespace orvanta
