#pragma once

// Category trees of hierarchical codes: departments, goods categories and step categories.

#include "platform/ResultSet.h"
#include "services/CodeScheme.h"

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// What a category tree node stores besides its caption. The root stores nothing; its code reads
// as empty text.
inline constexpr int kCodeRole = Qt::UserRole;
inline constexpr int kNameRole = Qt::UserRole + 1;

// Fills steps from the code kind's row. On failure shows the error and leaves steps unchanged.
void LoadCodeSteps(const QString& codeno, CodeSteps& steps);

// Index of the first node, in depth-first display order, whose stored code is code as the database
// compares codes (SameCode: a code typed in other letter case finds its stored node); -1 when
// none. The root stores an empty code, so an empty code finds the root.
int FindTreeNodeByCode(QTreeWidget* tree, const QString& code);
// The node at a flat depth-first index; nullptr when out of range.
QTreeWidgetItem* TreeNodeAt(QTreeWidget* tree, int index);

// Rebuilds a category tree from rows ordered by code: a root captioned rootCaption, under it one
// node "[code]name" per row whose code has a level and whose parent is in the tree. Rows of no
// level, orphans and everything below an orphan are left out. Every node shows a folder, open
// while selected. Ends with the root selected and expanded one level. Throws when a named column
// is missing.
void BuildCodeTree(QTreeWidget* tree, const QString& rootCaption, const ResultSet& rows,
                   const QString& codeColumn, const QString& nameColumn, const CodeSteps& steps);
// The same, loading the rows itself: a failure is shown (ShowError) and the tree keeps what was
// added before it, still ending with the root selected and expanded.
void LoadCodeTree(QTreeWidget* tree, const QString& rootCaption, const std::function<ResultSet()>& loadRows,
                  const QString& codeColumn, const QString& nameColumn, const CodeSteps& steps);

// The codes of the open nodes, and opening them again after a rebuild, so that a tree rebuilt
// under the clerk's eyes keeps its shape.
QStringList ExpandedCodes(QTreeWidget* tree);
void ExpandCodes(QTreeWidget* tree, const QStringList& codes);
