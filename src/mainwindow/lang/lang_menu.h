#pragma once

// The languages the View menu offers: each folder under the program's "Lang/" whose name has at least two
// characters and whose "name" file holds the display name on its first line.

#include <QList>
#include <QString>

namespace orvanta::lang {

struct TLanguageEntry
{
    QString Folder;      // the folder's own name
    QString DisplayName; // the first line of its "name" file
    int Tag = 0;         // PackLangTag(Folder)
};

// In menu order: each entry goes before the first one whose display name is greater (ordinal comparison),
// so the list is sorted by display name and equal names keep the folders' order. A missing root gives none.
QList<TLanguageEntry> ListLanguages(const QString &ALangRoot);

// The first two characters of a folder name in one number: the first in the low 16 bits, the second in
// the next 16. A menu item keeps only these, so choosing "pt-BR" stores "pt".
int PackLangTag(const QString &AFolder);
QString UnpackLangTag(int ATag);

} // namespace orvanta::lang
