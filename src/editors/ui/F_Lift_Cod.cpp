/*
 * Holds two small editors. TF_Lift_Cod is a GridEditor over the block's floor-code table, with
 * grid columns NUMERO, PISO and PL_NR and an edit per column below the grid. In it NUMERO is
 * read-only, floor names take only capitals and figures, and codes take up to two figures.
 * TF_Lift_T is an EditorWindow over the lift-time table, with move, add and delete hidden and two
 * edits of up to three figures. It warns on close when both times are zero.
 */
#include "editors/ui/F_Lift_Cod.h"

#include "editors/LicenseRules.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/ui/TableNavigator.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Letters become capitals; only capitals and figures are accepted.
class FloorValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases the input in place: for example "3b" becomes "3B", which is Acceptable, while a
    // space or any other character makes the whole input Invalid, so the keystroke is refused. An
    // empty input is Acceptable.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        for (const QChar c : input)
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
                return Invalid;
        return Acceptable;
    }
};

} // namespace

TF_Lift_Cod::TF_Lift_Cod(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : GridEditor(state, installation, block,
                 Setup{QStringLiteral("F_Lift_Cod"), QStringLiteral("_Lift_Codes"), QStringLiteral("STAN_PIS")}, parent)
{
    setWindowTitle(T("F_Lift_Cod_caption"));
    setRules(std::make_unique<LiftCodeRules>(context()));
    // Columns are given as Lang keys, in the same order as the fields.
    setColumns({QStringLiteral("NUMERO"), QStringLiteral("PISO"), QStringLiteral("PL_NR")},
               {QStringLiteral("F_Lift_Cod_Col0"), QStringLiteral("F_Lift_Cod_Col1"), QStringLiteral("F_Lift_Cod_Col2")}, {});
    addNote(QStringLiteral("L_NOTE"), T("F_Lift_Cod_Heading"));
    QLineEdit *number = addLine(QStringLiteral("E_NUMERO"), T("F_Lift_Cod_Col0"), QStringLiteral("NUMERO"));
    // NUMERO is shown but cannot be typed into.
    number->setReadOnly(true);
    addLine(QStringLiteral("E_PISO"), T("F_Lift_Cod_Col1"), QStringLiteral("PISO"))->setValidator(new FloorValidator(this));
    addLine(QStringLiteral("E_PL_NR"), T("F_Lift_Cod_Col2"), QStringLiteral("PL_NR"))
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this));
    connect(addButton(QStringLiteral("B_CLOSE"), T("F_Devices_Close")), &QPushButton::clicked, this, &QWidget::close);
}

TF_Lift_T::TF_Lift_T(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Lift_T"), QStringLiteral("_Lift_Time"), QStringLiteral("LTM")}, parent)
{
    setWindowTitle(T("F_Lift_T_caption"));
    setRules(std::make_unique<LiftTimeRules>(context()));
    // One row: nothing to move to, add or delete.
    for (const auto button : {TableNavigator::Back, TableNavigator::Next, TableNavigator::New, TableNavigator::Delete})
        navigator()->action(button)->setVisible(false);
    auto *layout = new QFormLayout(form());
    // Makes a new validator for each edit, allowing empty or up to three figures, parented to the
    // window.
    const auto digits = [this] {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    };
    auto *residents = new QLineEdit(form());
    residents->setObjectName(QStringLiteral("E_T_USER"));
    residents->setValidator(digits());
    layout->addRow(T("F_Lift_T_Residents_L"), residents);
    layout->addRow(QString(), new QLabel(T("F_Lift_T_Seconds"), form()));
    auto *visitors = new QLineEdit(form());
    visitors->setObjectName(QStringLiteral("E_T_VISITOR"));
    visitors->setValidator(digits());
    layout->addRow(T("F_Lift_T_Visitors_L"), visitors);
    layout->addRow(QString(), new QLabel(T("F_Lift_T_Minutes"), form()));
    bind(residents, QStringLiteral("T_USER"));
    bind(visitors, QStringLiteral("T_VISITOR"));
    auto *close = new QPushButton(T("F_Devices_Close"), form());
    close->setObjectName(QStringLiteral("B_CLOSE"));
    layout->addRow(close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TF_Lift_T::closeRules()
{
    // Reads the block's lift-time files and warns when both times are zero. The hook returns
    // nothing, so it cannot stop the close.
    if (LiftTimeRules::bothTimesZero(state().workFolder, TableFamilies::blockPrefix(installation(), block())))
        Dialogs::instance().warning(Lang::lines(QStringLiteral("F_Lift_T__MENSA0"), 0, 1));
}
