/*
 * The "Apartments" grid editor over the block's `_Users` table, showing only resident rows with
 * name, door and floor in capitals. The constructor builds the columns, validated fields, ordering
 * buttons, find and import buttons, and chains an insert hook that drops the active index. `start`
 * must be called after construction: it opens the grid ordered by I_NOMBRE and installs the delete
 * question only when the block has no "ACT" component. `orderBy` switches the table index and
 * reloads the model, and `userContext` supplies the installation's block list to the user windows.
 */
#include "editors/ui/F_Viv.h"

#include "editors/ApartmentRules.h"
#include "exchange/ui/F_Users_IO.h"
#include "exchange/ui/F_Users_IO_XLS.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/InstallationTree.h"
#include "store/SharedTables.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"
#include "users/ui/UserWindowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Language text by key, with no fallback.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Keys typed in the grid's fields are capitals.
class UpperValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    // Both hooks upper-case the text; `validate` does so before the pattern check, so typing "ab"
    // leaves "AB" in the field.
    void fixup(QString &input) const override { input = input.toUpper(); }
    State validate(QString &input, int &pos) const override
    {
        input = input.toUpper();
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

TF_Viv::TF_Viv(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : GridEditor(state, installation, block,
                 // The update prompt's OK sends the apartments at once.
                 Setup{QStringLiteral("F_Viv"), QStringLiteral("_Users"), QStringLiteral("APA"), false, true}, parent)
{
    setWindowTitle(T("F_Viv_caption"));
    setRules(std::make_unique<ApartmentRules>(context()));
    // Rows whose ES_USR is false never reach the grid.
    table()->setFilter([](const Table &t) { return t.boolean(QStringLiteral("ES_USR")); });
    // Field names and their caption keys pair up by position; the third list is passed empty.
    setColumns({QStringLiteral("NOMBRE"), QStringLiteral("PTA_PIN"), QStringLiteral("PISO_USR")},
               {QStringLiteral("F_Viv_Col0"), QStringLiteral("F_Viv_Col1"), QStringLiteral("F_Viv_Col2")}, {});
    addNote(QStringLiteral("L_NOTE"), T("F_Viv_Note"));
    addLine(QStringLiteral("E_NOMBRE"), T("F_Viv_Col0"), QStringLiteral("NOMBRE"))
        ->setValidator(new UpperValidator(QRegularExpression(QStringLiteral(".*")), this));
    addLine(QStringLiteral("E_PTA_PIN"), T("F_Viv_Col1"), QStringLiteral("PTA_PIN"))
        ->setValidator(new UpperValidator(QRegularExpression(QStringLiteral(".*")), this));
    // The floor field takes only digits, spaces and asterisks, so "12 *" is accepted but "1A" is
    // not, since the upper-cased letter is outside the class.
    addLine(QStringLiteral("E_PISO_USR"), T("F_Viv_Col2"), QStringLiteral("PISO_USR"))
        ->setValidator(new UpperValidator(QRegularExpression(QStringLiteral("[0-9 *]*")), this));

    // "Ordered by": name, floor, door.
    auto *order = new QHBoxLayout;
    order->addWidget(new QLabel(T("F_Viv_OrderedBy"), form()));
    // The buttons follow name, floor, door, which differs from the column order name, door, floor;
    // each caption key is paired with its own index.
    const QList<QPair<const char *, const char *>> orders{
        {"F_Viv_Col0", "I_NOMBRE"}, {"F_Viv_Col2", "I_PISO"}, {"F_Viv_Col1", "I_PTA_PIN"}};
    for (const auto &[caption, index] : orders) {
        auto *button = new QPushButton(T(caption), form());
        button->setObjectName(QStringLiteral("B_") + QLatin1String(index));
        const QString indexName = QLatin1String(index);
        connect(button, &QPushButton::clicked, this, [this, indexName] { orderBy(indexName); });
        order->addWidget(button);
    }
    order->addStretch(1);
    // The form's layout must be a QVBoxLayout here; the ordering row is inserted at position 1,
    // after the form's first item.
    qobject_cast<QVBoxLayout *>(form()->layout())->insertLayout(1, order);

    // "Find name": the user search over the installation's blocks, when the
    // program has it.
    QPushButton *findName = addButton(QStringLiteral("B_FIND_NAME"), T("F_Viv_FindName"));
    // The button is hidden when no find entry is registered, and the click checks the entry again
    // before calling it.
    findName->setVisible(bool(UserWindowParts::entries().openFind));
    connect(findName, &QPushButton::clicked, this, [this] {
        if (const auto &openFind = UserWindowParts::entries().openFind)
            openFind(userContext(), this);
    });

    // Features: the users import windows on the block's users table.
    const QString workFolder = state.workFolder;
    connect(addButton(QStringLiteral("B_IMPORT_AXU"), T("F_Viv_ImportAxu")), &QPushButton::clicked, this,
            [this, workFolder] { TF_Users_IO::open(this, workFolder, this->installation(), this->block()); });
    connect(addButton(QStringLiteral("B_IMPORT_XLS"), T("F_Viv_ImportXls")), &QPushButton::clicked, this,
            [this, workFolder] { TF_Users_IO_XLS::open(this, workFolder, this->installation(), this->block()); });

    // Inserting shows the table's own order.
    table()->beforeInsert = [this, previous = table()->beforeInsert](Table &t) {
        if (previous)
            previous(t);
        if (!t.indexName().isEmpty())
            t.setIndexName(QString());
    };
}

bool TF_Viv::start()
{
    // The index is set before the grid opens, so the first display is already ordered by name.
    table()->setIndexName(QStringLiteral("I_NOMBRE"));
    if (!openGrid())
        return false;
    // While the block has access control its residents are deleted in the
    // users editor: the refusal comes without the question first.
    bool accessControl = false;
    // An engine error here leaves `accessControl` false, so the delete question is installed.
    try {
        accessControl = SharedTables::hasComponent(state().workFolder,
                                                   TableFamilies::blockPrefix(installation(), block()), QStringLiteral("ACT"));
    } catch (const EngineError &) {
    }
    if (!accessControl)
        confirmDelete([this] { return table()->text(QStringLiteral("NOMBRE")) + QLatin1Char(' ') + T("F_Accesos_MDelete1"); });
    return true;
}

UserWindowContext TF_Viv::userContext()
{
    UserWindowContext c;
    c.state = &state();
    c.folder = state().workFolder;
    c.installation = installation();
    c.operatorLevel = state().operatorLevel;
    // Each top-level node of the installation tree adds its caption, in the tree's order.
    try {
        const InstallationTree tree = InstallationTree::read(c.folder, c.installation);
        for (const TreeNode &node : tree.root().children)
            c.blocks << node.caption;
    } catch (const StoreError &) {
        c.blocks = QStringList{block()}; // without the tree files: this block
    }
    return c;
}

void TF_Viv::orderBy(const QString &indexName)
{
    // Ordering is ignored while a row is being edited or inserted; an engine error while switching
    // is shown as a warning.
    if (table()->state() != Table::State::Browse)
        return;
    try {
        table()->setIndexName(indexName);
        model()->reload();
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
}
