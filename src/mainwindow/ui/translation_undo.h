#pragma once

// Lets a window be translated again into another language: the texts a translation changed go back to
// their design values before the next one runs, so a language file that lacks some keys leaves those
// texts in the design language, not in the language chosen before. A text the program changed since is
// left as it is.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class TTranslationUndo : public QObject
{
public:
    explicit TTranslationUndo(QObject *AOwner) : QObject(AOwner) {}

    // The translatable texts (caption and hint) of AObjects, before a translation.
    void Snapshot(const QList<QObject *> &AObjects);
    // After the translation: remembers what it changed since Snapshot (keeping the first design value).
    void Record();
    // Puts back the design value of every text that still shows what the translation set.
    void Revert();

private:
    struct TText
    {
        QPointer<QObject> Object;
        QByteArray Prop;
        QString Design;     // the value to put back (empty: an action's tool tip follows its text)
        QString Translated; // in a snapshot: the value before the translation
    };
    std::vector<TText> FBefore;
    std::vector<TText> FChanged;
};
