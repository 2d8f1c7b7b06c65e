#pragma once

// The "Mixdown" dialog: renders the active playlist tab into one encoded file with a CUE sheet beside it
// (the renderer in settingsui/mixdown), showing the render's report lines in its log.

#include <QDialog>

#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TPlaylist;
class TRenderer;

class TMixdownFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMixdownFrm(QWidget *AParent = nullptr);
    ~TMixdownFrm() override;

    QComboBox *cbFormat = nullptr;
    QComboBox *cbBitrate = nullptr;
    QComboBox *cbSampleFreq = nullptr;
    QComboBox *cbChannels = nullptr;
    QPushButton *btRender = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btHelp = nullptr;
    QPlainTextEdit *mLog = nullptr;

    // The render under way or done; nullptr before the first.
    TRenderer *Renderer() const { return FRenderer.get(); }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void btRenderClick();
    void Log(const QString &AText);

    std::unique_ptr<TRenderer> FRenderer;
};

// The dialog, modal, over AParent's window.
void ShowMixdown(QWidget *AParent);
// The playlist of the active playlist tab; nullptr when there is none.
TPlaylist *MixdownSourcePlaylist();
