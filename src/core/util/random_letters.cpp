/*
 * Builds a text of Count random capitals; a zero or negative Count gives an empty text.
 */
#include "core/util/random_letters.h"

#include <QRandomGenerator>

QString RandomUpperLetters(int Count)
{
    QString s;
    s.reserve(qMax(Count, 0));
    for (int i = 0; i < Count; ++i)
        s.append(QChar(u'A' + QRandomGenerator::global()->bounded(26)));
    return s;
}
