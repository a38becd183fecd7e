/*
 * Keeps the process-wide registries through which the users windows reach each other: the list of
 * extra pages, keyed by object name, and the single Entries struct of openers. contextOf builds a
 * UserWindowContext from an installation window's state, folder, name, level and top-level tree
 * captions.
 */
#include "users/ui/UserWindowParts.h"

#include "editors/ui/F_Princ.h"
#include "frame/ProgramState.h"
#include "store/InstallationTree.h"

namespace UserWindowParts {

namespace {

QList<Page> &pageList()
{
    // A function-local static, so the list exists at the first registration whatever the order of
    // the start-up calls.
    static QList<Page> list;
    return list;
}

} // namespace

void addPage(const Page &page)
{
    // Registered once per page; a second registration replaces the first.
    QList<Page> &list = pageList();
    for (Page &existing : list)
        if (existing.objectName == page.objectName) {
            existing = page;
            return;
        }
    list.append(page);
}

const QList<Page> &pages()
{
    return pageList();
}

Entries &entries()
{
    static Entries all;
    return all;
}

UserWindowContext contextOf(TF_Principal &window)
{
    UserWindowContext context;
    context.state = &window.state();
    context.folder = window.workFolder();
    context.installation = window.installationName();
    context.operatorLevel = window.state().operatorLevel;
    const InstallationTree tree = window.vocabularyTree();
    for (const TreeNode &block : tree.root().children)
        context.blocks << block.caption;
    return context;
}

} // namespace UserWindowParts
