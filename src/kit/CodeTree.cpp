/*
 * Builds and searches category trees of hierarchical codes held in a QTreeWidget. BuildCodeTree
 * and LoadCodeTree each run a TreeRebuild. Its constructor stops painting, clears the tree and
 * plants the root. Its addRows hangs each row under the node of its parent code. Its destructor
 * selects and expands the root and turns painting back on, so a throw from addRows or the loader
 * still leaves a finished tree. Nodes carry their code and name under kCodeRole and kNameRole, and
 * lookups walk the tree by flat depth-first index, which ExpandedCodes and ExpandCodes use to
 * reopen nodes after a rebuild.
 */
#include "kit/CodeTree.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/widgets/Messages.h"

#include <QHash>
#include <QIcon>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Index of a named column. A missing one throws AppError, so addRows stops before reading any row.
int requireColumn(const ResultSet& rows, const QString& name)
{
    const int index = rows.columnIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("结果集中没有列 ") + name);
    return index;
}

// A closed folder for a node, an open one while it is selected.
QIcon categoryIcon(const QStyle* style)
{
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);
    return icon;
}

// Keeps the tree from repainting while it is rebuilt, and finishes it however the build ends.
class TreeRebuild {
public:
    // The icon is made once and shared by every node. The root goes into nodes_ under an empty
    // key, the parent entry for the top level.
    TreeRebuild(QTreeWidget* tree, const QString& rootCaption) : tree_(tree), icon_(categoryIcon(tree->style()))
    {
        tree_->setUpdatesEnabled(false);
        tree_->clear();
        root_ = new QTreeWidgetItem(tree_, QStringList{rootCaption});
        root_->setIcon(0, icon_);
        nodes_.insert(QString(), root_);
    }
    // Runs on a normal return and while unwinding, so the root ends selected and expanded and
    // painting comes back on either way.
    ~TreeRebuild()
    {
        tree_->setCurrentItem(root_);
        root_->setSelected(true);
        root_->setExpanded(true);
        tree_->setUpdatesEnabled(true);
    }
    TreeRebuild(const TreeRebuild&) = delete;
    TreeRebuild& operator=(const TreeRebuild&) = delete;

    // Rows must come in code order: a node is linked only if an earlier row already added its
    // parent. A child listed before its parent is dropped as an orphan, and so is everything below
    // it.
    void addRows(const ResultSet& rows, const QString& codeColumn, const QString& nameColumn, const CodeSteps& steps)
    {
        const int codeIndex = requireColumn(rows, codeColumn);
        const int nameIndex = requireColumn(rows, nameColumn);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString code = rows.value(r, codeIndex).toString();
            // A code of no level is skipped.
            const int level = CodeLevel(code, steps);
            if (level == 0)
                continue;
            QString parentCode;
            // A level-1 code keeps parentCode empty. A deeper code whose ParentCode is empty is
            // skipped rather than hung under the root.
            if (level > 1) {
                parentCode = ParentCode(code, steps);
                if (parentCode.isEmpty())
                    continue;
            }
            // Both this lookup and the insert below go through CodeKey, so a parent is matched in
            // the same form its node was stored in.
            QTreeWidgetItem* parent = nodes_.value(CodeKey(parentCode));
            if (!parent)
                continue;   // orphan: its parent is missing or was left out itself
            const QString name = rows.value(r, nameIndex).toString();
            auto* node = new QTreeWidgetItem(parent, QStringList{CodeCaption(code, name)});
            node->setData(0, kCodeRole, code);
            node->setData(0, kNameRole, name);
            node->setIcon(0, icon_);
            // Kept so later rows can find this node as their parent. With a duplicate code,
            // QHash::insert replaces the earlier entry, so later children hang under the last node
            // of that code.
            nodes_.insert(CodeKey(code), node);
        }
    }

private:
    QTreeWidget* tree_;
    QIcon icon_;
    QTreeWidgetItem* root_ = nullptr;
    // CodeKey of a code to its node. It is filled and read only while rows are added.
    QHash<QString, QTreeWidgetItem*> nodes_;
};

} // namespace

// steps is assigned only after ReadCodeSteps returns, so a throw leaves it unchanged.
void LoadCodeSteps(const QString& codeno, CodeSteps& steps)
{
    try {
        steps = ReadCodeSteps(codeno);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// The index counts every node in iterator order, with the root at 0, so it only means something to
// TreeNodeAt on the same, unchanged tree.
int FindTreeNodeByCode(QTreeWidget* tree, const QString& code)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (SameCode((*it)->data(0, kCodeRole).toString(), code))
            return index;
    return -1;
}

// Steps the iterator index times; past the last node the iterator reads null, so an index that is
// too large gives nullptr.
QTreeWidgetItem* TreeNodeAt(QTreeWidget* tree, int index)
{
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

void BuildCodeTree(QTreeWidget* tree, const QString& rootCaption, const ResultSet& rows,
                   const QString& codeColumn, const QString& nameColumn, const CodeSteps& steps)
{
    // A missing-column AppError still reaches the caller, after the destructor has finished the
    // tree.
    TreeRebuild rebuild(tree, rootCaption);
    rebuild.addRows(rows, codeColumn, nameColumn, steps);
}

void LoadCodeTree(QTreeWidget* tree, const QString& rootCaption, const std::function<ResultSet()>& loadRows,
                  const QString& codeColumn, const QString& nameColumn, const CodeSteps& steps)
{
    // The tree is already cleared to its root before loadRows runs. ShowError runs while rebuild
    // is still alive, so the message comes up before the tree is finished and repainted.
    TreeRebuild rebuild(tree, rootCaption);
    try {
        rebuild.addRows(loadRows(), codeColumn, nameColumn, steps);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// The root, when open, adds its empty code.
QStringList ExpandedCodes(QTreeWidget* tree)
{
    QStringList codes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->isExpanded())
            codes << (*it)->data(0, kCodeRole).toString();
    return codes;
}

// Each code is looked up afresh in the rebuilt tree, so codes no longer present are skipped. The
// first SameCode match is the one opened.
void ExpandCodes(QTreeWidget* tree, const QStringList& codes)
{
    for (const QString& code : codes)
        if (QTreeWidgetItem* node = TreeNodeAt(tree, FindTreeNodeByCode(tree, code)))
            node->setExpanded(true);
}
