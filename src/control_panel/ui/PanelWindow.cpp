/*
 * Implements the frame shared by the command windows. The left side holds the installation label,
 * the CU tree, optionally the R1/R2 choice, and the result list; the right side holds the subclass
 * body above a busy animation and status line. open() loads the installation's CU list into the
 * tree in list order and calls the subclass's resetControls(). Subclasses then pick targets
 * through selectedCu() or chosenCus(), ask the code, and pass a work function to runWork().
 * runWork() drives PanelFrame over the link's commands and appends one result row per returned
 * result.
 */
#include "control_panel/ui/PanelWindow.h"

#include "common/ui/BusyAnimation.h"

#include "app/F_Pass3.h"
#include "frame/ProgramState.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "transfer/SendSession.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }
} // namespace

TF_CP_Window::TF_CP_Window(const QString &objectName, const QString &title, bool withChoice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    m_installLabel = new QLabel(this);
    m_installLabel->setObjectName(QStringLiteral("L_Install"));
    m_status = new QLabel(T("F_CP_NOT_CONNECTED", "Not Connected"), this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Arbol_CU"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("Lista_REP"));
    m_results->setHeaderHidden(true);
    m_results->setRootIsDecorated(false);

    auto *left = new QVBoxLayout;
    left->addWidget(m_installLabel);
    left->addWidget(m_tree, 1);
    // Without the choice, m_r1 and m_r2 stay null. chosenCus() then falls back to the selected
    // node and allChosen() returns false.
    if (withChoice) {
        m_r1 = new QRadioButton(T("F_CP_R1", "Selected block"), this);
        m_r1->setObjectName(QStringLiteral("R1"));
        m_r2 = new QRadioButton(T("F_CP_R2", "All (central units with the same programming code)"), this);
        m_r2->setObjectName(QStringLiteral("R2"));
        m_r1->setChecked(true);
        left->addWidget(m_r1);
        left->addWidget(m_r2);
    }
    left->addWidget(m_results, 1);
    m_body = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    right->addLayout(m_body, 1);
    auto *statusRow = new QHBoxLayout;
    m_animation = new BusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("Animate"));
    statusRow->addWidget(m_animation);
    statusRow->addWidget(m_status, 1);
    right->addLayout(statusRow);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

void TF_CP_Window::open(const QString &installation, const QList<PanelTarget> &cus)
{
    m_installation = installation;
    m_cus = cus;
    m_installLabel->setText(installation);
    // Tree nodes are created in the order of cus, so a node's top-level index is its index in
    // m_cus; selectedCu() relies on this.
    m_tree->clear();
    for (const PanelTarget &t : cus) {
        auto *node = new QTreeWidgetItem(m_tree, {t.text()});
        node->setIcon(0, Icons::icon(QStringLiteral("central_unit")));
    }
    // resetControls() is virtual and runs on every open, after the tree is filled, so a subclass
    // can use allCus() there.
    clearResults();
    resetControls();
}

std::optional<PanelTarget> TF_CP_Window::selectedCu() const
{
    const int row = m_tree->currentItem() ? m_tree->indexOfTopLevelItem(m_tree->currentItem()) : -1;
    // No current item gives -1. The prompt is shown here, so callers only need to return on
    // nullopt.
    if (row < 0 || row >= m_cus.size()) {
        Dialogs::instance().information(T("SELEC_BLOCK_CP", "Select a block."));
        return std::nullopt;
    }
    return m_cus.at(row);
}

QList<PanelTarget> TF_CP_Window::chosenCus() const
{
    if (m_r2 && m_r2->isChecked())
        return m_cus;
    const std::optional<PanelTarget> one = selectedCu();
    return one ? QList<PanelTarget>{*one} : QList<PanelTarget>{};
}

std::optional<QString> TF_CP_Window::askCode()
{
    TF_Pass3 dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.code();
}

QList<PanelResult> TF_CP_Window::runWork(const QList<PanelTarget> &targets, const PanelFrame::Work &work)
{
    CuCommands *commands = ProgramLink::commands();
    // Without link commands or targets nothing runs, no row is added and the status is left as it
    // was.
    if (!commands || targets.isEmpty())
        return {};
    PanelFrame frame(*commands, SendSession::programMonitor());
    // Called once per target: the status shows it, the busy animation starts, and paint events are
    // handled while user input is held back.
    frame.setProgress([this](const PanelTarget &t) {
        setStatus(t.text());
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The window is disabled for the whole run so its buttons cannot start a second run while
    // events are processed.
    setEnabled(false);
    const QList<PanelResult> results = frame.run(targets, work);
    setEnabled(true);
    for (const PanelResult &r : results) {
        // Rows are appended, not replaced, so callers clear the list first. A non-empty value
        // follows the target text after one space.
        auto *row = new QTreeWidgetItem(m_results, {r.target.text() + (r.value.isEmpty() ? QString() : QLatin1Char(' ') + r.value)});
        row->setIcon(0, Icons::icon(r.ok ? QStringLiteral("ok") : QStringLiteral("failure")));
        row->setData(0, Qt::UserRole, r.ok);
        if (!r.ok)
            row->setToolTip(0, r.reason);
    }
    setStatusRest();
    return results;
}

void TF_CP_Window::clearResults() { m_results->clear(); }

void TF_CP_Window::addResult(const PanelTarget &target, bool ok, const QString &reason)
{
    auto *row = new QTreeWidgetItem(m_results, {target.text()});
    row->setIcon(0, Icons::icon(ok ? QStringLiteral("ok") : QStringLiteral("failure")));
    row->setData(0, Qt::UserRole, ok);
    if (!ok)
        row->setToolTip(0, reason);
}

void TF_CP_Window::setStatus(const QString &text)
{
    m_status->setText(text);
    m_animation->start();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_CP_Window::setStatusRest()
{
    m_status->setText(T("F_CP_NOT_CONNECTED", "Not Connected"));
    m_animation->stop();
}

// Windows given the program state share its cuSessionOpen flag. Without it, each window uses its
// own flag, which starts false.
bool *TF_CP_Window::connectionOpenFlag() { return m_state ? &m_state->cuSessionOpen : &m_ownConnectionFlag; }

QString TF_CP_Window::workFolder() const
{
    if (!m_workFolder.isEmpty())
        return m_workFolder;
    return m_state ? m_state->workFolder : QString();
}

bool TF_CP_Window::allChosen() const { return m_r2 && m_r2->isChecked(); }

QList<int> TF_CP_Window::cuNumbers() const
{
    QList<int> numbers;
    for (const PanelTarget &t : m_cus)
        numbers << t.cu;
    return numbers;
}
