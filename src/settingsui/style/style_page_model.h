#pragma once

// The look the Style page edits: a style's colours, fonts, sizes and icon choices as the samples show them
// (a background or tab colour left to its base shows the base colour), loaded from the profile or from a
// style file, saved as a style file and written back to the profile at OK.

#include <QString>
#include <QStringList>

#include <memory>

class TOVStyle;
class TProfile;

class TStylePageModel
{
public:
    explicit TStylePageModel(const QString &ADataFolder);
    ~TStylePageModel();

    // The profile's look and the lists of the Style folder; a value outside its list shows the list's
    // default. What is shown now counts as untouched.
    void LoadProfile(const TProfile &AProfile);
    // Style AName's look into the page (the profile is not touched); false, page unchanged, when unreadable.
    bool LoadStyle(const QString &AName);
    // Saves the page as style AName and makes it the page's style. False on failure with AError the message
    // to show, or empty when the style file's own error report has already told the operator.
    bool Save(const QString &AName, QString &AError);
    // Writes into the profile what differs from what LoadProfile showed. A playing or played background
    // equal to the playlist background, and an active-tab colour equal to the tabs colour, are stored as
    // none, so they follow their base colour later.
    void WriteProfile(TProfile &AProfile) const;

    // What the page shows; PlaybackButtonStyle and WindowStyle are the texts of their lists.
    TOVStyle &Shown() { return *FShown; }
    const TOVStyle &Shown() const { return *FShown; }
    // The style chosen in the list; empty for none.
    QString StyleName;
    QStringList StyleNames() const;
    QStringList ButtonStyles() const;

    // A new playlist background (or tabs colour): samples that showed the old base colour follow it.
    void SetPlaylistBg(int AColor);
    void SetTabsColor(int AColor);
    // "Reset": the played sample takes the playlist font; the active tab takes the tabs colour.
    void ResetPlayedFont();
    void ResetActiveTab();

private:
    QString FDataFolder;
    std::unique_ptr<TOVStyle> FShown;
    std::unique_ptr<TOVStyle> FLoaded;
    QString FLoadedStyleName;
};
