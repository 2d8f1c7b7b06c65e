#pragma once

// The settings dialog's categories: the tree's nodes counted over all levels, the page each shows, the help
// topic of each page, and which node an opener's category and child index select.

#include <QString>
#include <QStringList>

#include <optional>

struct TSettingsCategory
{
    int K;                  // page index in the page host and caption key suffix
    QString Caption;        // designed caption
    QStringList Children;   // designed captions of the child nodes
};

struct TSettingsNode
{
    int K = -1;        // the category's page
    int InnerPage = 0; // page of the category's inner page host (0: its first)
    int Node = -1;     // number counted over all nodes
};

// The categories in tree order (the effects category is not shown).
const QList<TSettingsCategory> &SettingsCategories();
// Number of tree nodes, children included.
int SettingsNodeCount();
// The node that AItemSel (counted over all nodes) and AItemSelSub (0: the node itself, else its child) name;
// none when either is out of range.
std::optional<TSettingsNode> SelectSettingsNode(int AItemSel, int AItemSelSub);
// The node of category AK's child AChild (-1: the category itself).
TSettingsNode SettingsNodeOf(int AK, int AChild = -1);
// Help page of page AK with inner page AInner shown.
QString SettingsHelpTopic(int AK, int AInner);
