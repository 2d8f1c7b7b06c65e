#pragma once

// The message boxes of a test: each one kept and answered by OnBox when set, else from Answers, then Answer.
// Installed for the program while it lives.

#include "core/util/mz_utils_msgbox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta::test {

class RecordingBoxes : public orvanta::IMessageBoxUi
{
public:
    // AFormat makes each line of Shown: %1 the caption, %2 the text, %3 the flags in hex.
    explicit RecordingBoxes(int AAnswer = orvanta::IDYES, QString AFormat = QStringLiteral("%1: %2"))
        : Answer(AAnswer), Format(std::move(AFormat))
    {
        orvanta::SetMessageBoxUi(this);
    }
    ~RecordingBoxes() override { orvanta::SetMessageBoxUi(nullptr); }
    RecordingBoxes(const RecordingBoxes &) = delete;
    RecordingBoxes &operator=(const RecordingBoxes &) = delete;

    int ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags) override
    {
        Texts << AText;
        Captions << ACaption;
        Flags << AFlags;
        QString line;
        for (qsizetype i = 0; i < Format.size(); ++i) {
            const QChar next = i + 1 < Format.size() ? Format.at(i + 1) : QChar();
            if (Format.at(i) != QLatin1Char('%') || next < QLatin1Char('1') || next > QLatin1Char('3')) {
                line += Format.at(i);
                continue;
            }
            line += next == QLatin1Char('1') ? ACaption : next == QLatin1Char('2') ? AText : QString::number(AFlags, 16);
            ++i;
        }
        Shown << line;
        return OnBox ? OnBox(AText, ACaption, AFlags) : nextAnswer();
    }

    // The next of Answers, then Answer.
    int nextAnswer() { return Answers.isEmpty() ? Answer : Answers.takeFirst(); }
    // Forgets the boxes shown so far.
    void clear()
    {
        Texts.clear();
        Captions.clear();
        Flags.clear();
        Shown.clear();
    }

    QList<int> Answers;
    int Answer;
    // When set, answers each box instead of Answers and Answer.
    std::function<int(const QString &AText, const QString &ACaption, int AFlags)> OnBox;
    QString Format;
    QStringList Texts;
    QStringList Captions;
    QList<int> Flags;
    QStringList Shown;
};

} // namespace orvanta::test
