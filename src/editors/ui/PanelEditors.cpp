/*
 * Builds two grid editors over the block: indoor panels and guard units. Each one names its form,
 * installs its rules, shows a code column and a description column under a two-line note, binds
 * the code and description fields, adds a Close button and asks before a delete with a question
 * built from the current row. They differ in how the code is entered: indoor panels use a line
 * edit limited to figures, and guard units use a combo of fixed codes.
 */
#include "editors/ui/PanelEditors.h"

#include "editors/PanelRules.h"
#include "frame/Lang.h"
#include "store/engine/Table.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Shorthand for the language text under a plain key.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// "<code> <description><separator><F_Accesos_MDelete1>".
QString deleteQuestion(const Table &table, const QString &separator)
{
    // For a row with code "005" and description "Hall", indoor panels give "005 Hall" followed
    // directly by the text, while guard units put a space before the text.
    return table.text(QStringLiteral("CODIGO")) + QLatin1Char(' ') + table.text(QStringLiteral("DESCRIPCION")) + separator
        + T("F_Accesos_MDelete1");
}

} // namespace

TF_Indoor::TF_Indoor(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : GridEditor(state, installation, block, Setup{QStringLiteral("F_Indoor"), QStringLiteral("_Indoor"), QString()}, parent)
{
    setWindowTitle(T("F_Indoor_caption"));
    setRules(std::make_unique<IndoorRules>(context()));
    setColumns({QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")},
               {QStringLiteral("F_Indoor_Col0"), QStringLiteral("F_Indoor_Col1")}, {});
    addNote(QStringLiteral("L_NOTE"), T("F_Indoor_Note0") + QLatin1Char('\n') + T("F_Indoor_Note1"));
    QLineEdit *code = addLine(QStringLiteral("E_CODIGO"), T("F_Indoor_Col0"), QStringLiteral("CODIGO"));
    // Figures only (letters would be turned to capitals, then refused).
    code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), code));
    addLine(QStringLiteral("E_DESCRIPCION"), T("F_Indoor_Col1"), QStringLiteral("DESCRIPCION"));
    connect(addButton(QStringLiteral("B_CLOSE"), T("F_Devices_Close")), &QPushButton::clicked, this, &QWidget::close);
    // The lambda reads the table when the question is asked, so the text names whichever row is
    // current at that moment.
    confirmDelete([this] { return deleteQuestion(*table(), QString()); });
}

TF_Conserje::TF_Conserje(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : GridEditor(state, installation, block, Setup{QStringLiteral("F_Conserje"), QStringLiteral("_GUnits"), QString()},
                 parent)
{
    setWindowTitle(T("F_Conserje_caption"));
    setRules(std::make_unique<GuardUnitRules>(context()));
    setColumns({QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")},
               {QStringLiteral("F_Conserje_Col0"), QStringLiteral("F_Conserje_Col1")}, {});
    addNote(QStringLiteral("L_NOTE"), T("F_Conserje_Note0") + QLatin1Char('\n') + T("F_Conserje_Note1"));
    // The code is picked from the list, never typed.
    auto *code = new QComboBox(form());
    code->setObjectName(QStringLiteral("E_CODIGO"));
    code->addItems(GuardUnitRules::codes());
    // Index -1 leaves no item chosen until a code is picked or set.
    code->setCurrentIndex(-1);
    fields()->addRow(new QLabel(T("F_Conserje_Col0"), form()), code);
    bind(code, QStringLiteral("CODIGO"));
    addLine(QStringLiteral("E_DESCRIPCION"), T("F_Conserje_Col1"), QStringLiteral("DESCRIPCION"));
    connect(addButton(QStringLiteral("B_CLOSE"), T("F_Devices_Close")), &QPushButton::clicked, this, &QWidget::close);
    // Guard units pass a single space as the separator where indoor panels pass none.
    confirmDelete([this] { return deleteQuestion(*table(), QStringLiteral(" ")); });
}
