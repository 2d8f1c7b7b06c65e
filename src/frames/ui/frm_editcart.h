#pragma once

// The cart editor: what a cart plays (a file, a special item, "stopall" or a command), its name, colours
// and volume, with a pre-listen on the pre-listen output. Only OK writes the cart.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class TCartItem2;
class TPlaybackEngine;
class TTBar;

class TfrmEditCart : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditCart(QWidget *AParent = nullptr);
    ~TfrmEditCart() override;

    TCartItem2 *CartItem = nullptr;
    QWidget *CenterControl = nullptr;

    // The file choice, for tests: returns the chosen file or an empty string.
    std::function<QString(const QString &AFilter)> AskOpenFile;
    // The colour choice, for tests: returns false when cancelled.
    std::function<bool(int &AColor)> AskColor;

    QComboBox *Edit1;
    QPushButton *Button1;
    QLineEdit *Edit2;
    QLabel *Panel1;
    QMenu *pmColor;
    TTBar *tbVol;
    QLabel *pnVolHint;
    QPushButton *btPrelisten;
    QLabel *lbElapsed;
    QPushButton *Button3, *Button2;

    // A list entry was chosen (0 time announcement, 1 text-to-speech, 2 teaser, 3 stop the wall).
    void Edit1Change(int AIndex);
    void Button1Click();
    void PickColor(bool AText);
    void PrelistenClick();
    bool Prelistening() const { return FPlayer != nullptr; }
    TPlaybackEngine *Player() const { return FPlayer.get(); }
    void OkClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void StopPrelisten();
    void Tick();
    void SetField(const QString &AText);
    void SetPanelColors(int ABack, int AText);

    QString FField; // what the file field held before a list entry replaced it
    QString S;
    int FBack = 0, FText = 0;
    std::unique_ptr<TPlaybackEngine> FPlayer;
    std::uint32_t hPlaybackMixer = 0;
    QTimer *tmrPlayback;
};
