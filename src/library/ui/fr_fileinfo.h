#pragma once

// The "Track Information" strip: cover, tag fields, user tags, file name and a line of technical and play
// information for the focused item of the active playlist page; the fields can be edited and saved. Tags
// are read by background readers and the cover scaled by the helper program; only the newest request's
// result is shown.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TPlaybackControl;
class TTagsList;
struct TPlaylistEntry;

namespace orvanta::library {

class TFileInfoReaders;
class TPictureResizer;

class TFileInfoFr : public QWidget
{
    Q_OBJECT
public:
    // AHelperProgram: the helper program that scales covers (started on the first cover).
    explicit TFileInfoFr(const QString &AHelperProgram, QWidget *AParent = nullptr);
    ~TFileInfoFr() override;

    void SetPlaybackControl(TPlaybackControl *AControl) { FPlaybackControl = AControl; }
    TPlaybackControl *PlaybackControl() const { return FPlaybackControl; }
    void Initialize();
    void SetFieldColor(const QColor &AColor);
    // Shows the focused item (AIdx -1) or the item at AIdx of the active playlist page.
    void UpdateTagEdit(bool AForce, int AIdx);

    QString InfoFileName() const { return FInfoFile; }
    bool Editing() const { return FEditing; }
    int TagId() const { return FTagId; }
    int ImageId() const { return FImageId; }
    // The cover as drawn (scaled by the helper); null when the placeholder shows.
    const QImage &CoverBitmap() const { return FPictureBmp; }
    TFileInfoReaders &Readers() { return *FReaders; }

    // What a reader delivers; results of any request but the newest are dropped.
    void ShowReaderResult(int ATagId, const TPlaylistEntry &T, const QString &AFileInfo, const QByteArray &APicture);

Q_SIGNALS:
    // A result was shown or dropped (tests and hosts wait for it).
    void ResultHandled(int ATagId, bool AShown);
    void CoverChanged();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void BuildControls();
    void ClearPanel();
    void ShowEntry(const TPlaylistEntry &T, const QString &AFileInfo);
    void FitInfoFont();
    // Shows the information line and the cover only while the fields keep room for their text.
    void FollowWidth();
    int GridMinimumWidth() const;
    void SetButtonsVisible(bool AVisible);
    void FieldChanged();
    void SaveClick();
    void DiscardClick();
    void CoverClick();
    void PaintCover(QWidget &ABox);
    void SendPictureToHelper();
    void PictureResized(int AImageId, const QByteArray &APng);
    void FillArtistTitleFromFileName();
    void OpenFileLocation();
    void RunEditCommand(int ATag);
    QString TagsText() const;

    TPlaybackControl *FPlaybackControl = nullptr;
    TFileInfoReaders *FReaders;
    TPictureResizer *FResizer;
    QByteArray FImgStream;
    QImage FPictureBmp;
    int FImageId = 0;
    int FTagId = 0;
    QString FInfoFile;
    QString FLastRequested;
    bool FEditing = false;
    bool FShowing = false; // fields being filled, not edited
    bool FHasInfo = false; // the information line has a text
    QFont FInfoFont;       // the information line's font before fitting

    QWidget *Panel1;
    QWidget *PaintBox1;
    QLabel *mpinfo;
    QToolButton *btSaveTag2;
    QToolButton *btDiscard;
    QWidget *GP;
    QLineEdit *artist;
    QLineEdit *title;
    QLineEdit *album;
    QLineEdit *year;
    QComboBox *ComboBox1;
    QLineEdit *comm;
    TTagsList *TagsList1;
    QLineEdit *lbTagFileName;
    QMenu *PopupMenu1;
};

} // namespace orvanta::library
