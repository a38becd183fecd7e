/*
 * Implements the Dialogs service with Qt dialogs: most methods pick a parent through
 * parentWidget(), replace an empty title with the application name, and run a modal dialog whose
 * button and caption texts come from Lang. Filters in the program's "Description|pattern" form
 * pass through qtFilter before a file dialog sees them. The single modeless message window is
 * created on first use, kept in a QPointer and deleted by the destructor if it still exists.
 */
#include "app/QtDialogs.h"

#include "frame/Lang.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// An empty title falls back to QApplication::applicationName().
QString titleOr(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// The standard buttons of a message box carry the current language's texts.
void translateButtons(QMessageBox &box)
{
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(Lang::message(QStringLiteral("VALOR_ACEP")));
    if (QAbstractButton *yes = box.button(QMessageBox::Yes))
        yes->setText(Lang::text(QStringLiteral("Dialogs_Yes"), QStringLiteral("&Yes")));
    if (QAbstractButton *no = box.button(QMessageBox::No))
        no->setText(Lang::text(QStringLiteral("Dialogs_No"), QStringLiteral("&No")));
}

// Runs a modal box and returns the standard button that closed it; defaultButton is the one Enter
// presses.
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    translateButtons(box);
    // For a box built from standard buttons, exec() returns the pressed button's value, so the
    // cast gives it back directly.
    return QMessageBox::StandardButton(box.exec());
}

// A file dialog whose own captions come from the current language.
QString chooseFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                   QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(mode);
    // Open mode accepts only an existing file; save mode accepts any name, so a file that does not
    // exist yet can be named.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::LookIn, Lang::text(QStringLiteral("Dialogs_LookIn"), QStringLiteral("Look in:")));
    dialog.setLabelText(QFileDialog::FileName, Lang::text(QStringLiteral("Dialogs_FileName"), QStringLiteral("File name:")));
    dialog.setLabelText(QFileDialog::FileType, Lang::text(QStringLiteral("Dialogs_FileType"), QStringLiteral("Files of type:")));
    dialog.setLabelText(QFileDialog::Accept, Lang::message(mode == QFileDialog::AcceptOpen ? QStringLiteral("STAN_OPEN")
                                                                                           : QStringLiteral("STAN_SAVE")));
    dialog.setLabelText(QFileDialog::Reject, Lang::message(QStringLiteral("STAN_CANC")));
    // Cancel, or acceptance with nothing selected, gives an empty string, meaning no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Both file modes allow a single file, so the first selection is the whole answer.
    return dialog.selectedFiles().constFirst();
}
} // namespace

QtDialogs::~QtDialogs()
{
    // The window is a child of m_parent, so Qt may already have deleted it with that parent; the
    // QPointer is then null and nothing is deleted twice.
    if (m_messageWindow)
        delete m_messageWindow;
}

// An open modal dialog comes first, so a new box stacks above it; otherwise the set parent, and
// when none is set or it was destroyed, the active window, which may be null.
QWidget *QtDialogs::parentWidget() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

void QtDialogs::warning(const QString &text, const QString &title)
{
    ask(parentWidget(), QMessageBox::Warning, titleOr(title), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::information(const QString &text, const QString &title)
{
    ask(parentWidget(), QMessageBox::Information, titleOr(title), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::confirm(const QString &text, const QString &title)
{
    // No is the default, so Enter alone declines; any result other than Yes returns false.
    return ask(parentWidget(), QMessageBox::Question, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
        == QMessageBox::Yes;
}

// Example: "Installations|*.axo;*.bak|All|*.*" splits into four parts and becomes "Installations
// (*.axo *.bak);;All (*.*)"; semicolons become spaces because Qt separates patterns with spaces.
QString QtDialogs::qtFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read as description/pattern pairs; a trailing description without a pattern is
    // dropped, so "A|*.a|B" yields only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts.at(i) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString QtDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    return chooseFile(parentWidget(), titleOr(title), folder, qtFilter(filter), QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFile(const QString &title, const QString &folder, const QString &filter)
{
    return chooseFile(parentWidget(), titleOr(title), folder, qtFilter(filter), QFileDialog::AcceptSave);
}

QString QtDialogs::chooseFolder(const QString &title, const QString &folder)
{
    // Qt's static folder dialog is used, so its captions are not set from Lang as chooseFile sets
    // them.
    return QFileDialog::getExistingDirectory(parentWidget(), titleOr(title), folder);
}

void QtDialogs::messageWindow(const QString &line1, const QString &line2)
{
    // One modeless window, reused: a second message replaces the first.
    if (!m_messageWindow) {
        // Parented on m_parent rather than parentWidget(), so it is not tied to whatever modal
        // dialog happens to be open when the first message arrives.
        m_messageWindow = new QMessageBox(QMessageBox::Information, QApplication::applicationName(), QString(),
                                          QMessageBox::Ok, m_parent);
        m_messageWindow->setObjectName(QStringLiteral("MessageWindow"));
        m_messageWindow->setModal(false);
        translateButtons(*m_messageWindow);
        m_messageWindow->setWindowModality(Qt::NonModal);
    }
    // An empty second line leaves only the first; otherwise the two are joined by a newline.
    m_messageWindow->setText(line2.isEmpty() ? line1 : line1 + QLatin1Char('\n') + line2);
    m_messageWindow->show();
    m_messageWindow->raise();
}

Dialogs::UpdateAnswer QtDialogs::updatePrompt(const QString &text, const QString &dontAskAgain)
{
    // answer.ok is true only when Ok closes the box; any other way out gives false.
    QMessageBox box(QMessageBox::Question, titleOr(QString()), text, QMessageBox::Ok | QMessageBox::No, parentWidget());
    box.setObjectName(QStringLiteral("UpdatePrompt"));
    box.setDefaultButton(QMessageBox::Ok);
    translateButtons(box);
    // The box owns the check box, which stays alive after exec() until the box leaves scope, so
    // its state can still be read below.
    auto *check = new QCheckBox(dontAskAgain, &box);
    check->setObjectName(QStringLiteral("CB_DONT_ASK"));
    box.setCheckBox(check);
    UpdateAnswer answer;
    answer.ok = box.exec() == QMessageBox::Ok;
    // The tick is reported whichever button was pressed.
    answer.dontAskAgain = check->isChecked();
    return answer;
}

bool QtDialogs::textInput(const QString &title, const QString &label, int maxLength, QString *value)
{
    QInputDialog dialog(parentWidget());
    dialog.setObjectName(QStringLiteral("TextInput"));
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value ? *value : QString());
    dialog.setOkButtonText(Lang::text(QStringLiteral("VALOR_ACEP"), QStringLiteral("OK")));
    dialog.setCancelButtonText(Lang::text(QStringLiteral("STAN_CANC_H"), QStringLiteral("Cancel")));
    // QInputDialog has no length limit of its own, so its line edit child is limited when one is
    // found.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (value)
        *value = dialog.textValue().left(maxLength);
    return true;
}
