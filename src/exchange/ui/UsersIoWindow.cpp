/*
 * Builds the window that both users import/export windows share, and the steps their buttons use.
 * The import part stays hidden until a subclass has read a file and calls showImport(true); Cancel
 * drops what was read through forgetRead and hides it again. Subclasses use exportWith,
 * chooseImport and succeeded for the file dialogs and for showing failures, and addUser,
 * addReportLine and setStatus to fill the two pages. Every text is the language key stem given to
 * the constructor plus a suffix.
 */
#include "exchange/ui/UsersIoWindow.h"

#include "common/ui/Icons.h"
#include "exchange/ui/ExchangeWork.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sizes in pixels: one width, and the heights with the import part hidden (at least 100) and shown
// (440).
constexpr int kWidth = 600;
constexpr int kLowHeight = 100;
constexpr int kFullHeight = 440;

QTreeWidget *makeList(const QString &name, const QStringList &columns, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setHeaderLabels(columns);
    return list;
}

QPushButton *makeButton(const QString &name, const QString &icon, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(icon), caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

UsersIoWindow::UsersIoWindow(const UsersExchange::Block &block, const QString &workFolder, const QString &keyStem,
                             const QStringList &userColumns, QWidget *parent)
    : QDialog(parent), m_block(block), m_workFolder(workFolder), m_keyStem(keyStem)
{
    // Closing deletes the window, so a pointer to it from open must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("user")));

    auto *title = new QLabel(text("Label2_Caption"), this);
    title->setObjectName(QStringLiteral("Label2"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt;"));
    auto *exportButton = makeButton(QStringLiteral("B_EXPORT"), QStringLiteral("nav_save"), text("B_EXPORT_Caption"), this);
    auto *importButton = makeButton(QStringLiteral("B_IMPORT"), QStringLiteral("open"), text("B_IMPORT_Caption"), this);
    auto *closeButton = makeButton(QStringLiteral("B_CLOSE"), QStringLiteral("close"), text("B_CLOSE_Caption"), this);
    m_file = new QLabel(text("Label1_Caption"), this);
    m_file->setObjectName(QStringLiteral("Label1"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_importPart = new QWidget(this);
    m_pages = new QTabWidget(m_importPart);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_users = makeList(QStringLiteral("Lista_USR"), userColumns, m_pages);
    // Every column in sight at the window's 600 pixels.
    m_users->header()->setDefaultSectionSize(58);
    // With the eight user-file columns the widths add to 72 + 120 + 6 × 58 = 540 pixels.
    m_users->header()->resizeSection(0, 72);
    m_users->header()->resizeSection(1, 120);
    m_pages->addTab(m_users, Icons::icon(QStringLiteral("user")), text("TS_USERS_Caption"));
    auto *reportPage = new QWidget(m_pages);
    reportPage->setObjectName(QStringLiteral("TS_REPORT"));
    m_report = makeList(QStringLiteral("Lista_REPORT"),
                        {text("Lista_REPORT_Columns0"), text("Lista_REPORT_Columns1"), text("Lista_REPORT_Columns2"),
                         text("Lista_REPORT_Columns3")},
                        reportPage);
    // The fourth column, the result, takes the rest, since a tree view's header stretches its last
    // section.
    m_report->header()->resizeSection(0, 80);
    m_report->header()->resizeSection(1, 150);
    m_report->header()->resizeSection(2, 110);
    m_status = new QLineEdit(reportPage);
    m_status->setObjectName(QStringLiteral("E_STATUS"));
    m_status->setReadOnly(true);
    auto *reportLayout = new QVBoxLayout(reportPage);
    reportLayout->setContentsMargins(2, 2, 2, 2);
    reportLayout->addWidget(m_report, 1);
    reportLayout->addWidget(m_status);
    m_pages->addTab(reportPage, Icons::icon(QStringLiteral("status")), text("TS_REPORT_Caption"));

    auto *choice = new QGroupBox(text("RG_TYPE_Caption"), m_importPart);
    choice->setObjectName(QStringLiteral("RG_TYPE"));
    m_add = new QRadioButton(text("RG_TYPE_Items0"), choice);
    m_add->setObjectName(QStringLiteral("RB_ADD"));
    // Add is the default; deleteExisting reads only the Delete button.
    m_add->setChecked(true);
    m_delete = new QRadioButton(text("RG_TYPE_Items1"), choice);
    m_delete->setObjectName(QStringLiteral("RB_DELETE"));
    auto *choiceLayout = new QHBoxLayout(choice);
    choiceLayout->addWidget(m_add);
    choiceLayout->addWidget(m_delete);
    auto *confirmButton = makeButton(QStringLiteral("B_CONFIRM"), QStringLiteral("ok"), text("B_CONFIRM_Caption"), m_importPart);
    auto *cancelButton =
        makeButton(QStringLiteral("B_CANCEL"), QStringLiteral("nav_cancel"), text("B_CANCEL_Caption"), m_importPart);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(choice, 1);
    bottom->addWidget(confirmButton, 0, Qt::AlignBottom);
    bottom->addWidget(cancelButton, 0, Qt::AlignBottom);
    auto *importLayout = new QVBoxLayout(m_importPart);
    importLayout->setContentsMargins(0, 0, 0, 0);
    importLayout->addWidget(m_pages, 1);
    importLayout->addLayout(bottom);

    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(exportButton);
    top->addWidget(importButton);
    top->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_file);
    layout->addWidget(m_importPart, 1);
    // Starts low, with the import part hidden.
    showImport(false);

    connect(exportButton, &QPushButton::clicked, this, [this] { exportUsers(); });
    connect(importButton, &QPushButton::clicked, this, [this] { readForImport(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        // Returns the window to its opening state: the read content, both lists, the file label
        // and the low height.
        forgetRead();
        clearUsers();
        clearReport();
        m_file->setText(text("Label1_Caption"));
        showImport(false);
    });
}

QString UsersIoWindow::text(const char *key) const { return text(QLatin1String(key)); }
// Every key is the stem plus a suffix, e.g. "F_Users_IO_" + "Caption".
QString UsersIoWindow::text(const QString &key) const { return Lang::text(m_keyStem + key); }

QString UsersIoWindow::status() const { return m_status->text(); }
bool UsersIoWindow::deleteExisting() const { return m_delete->isChecked(); }

void UsersIoWindow::showFile(const QString &path, int rows)
{
    // The label text, a space, the path, three spaces, then the ROWS text with its argument set to
    // the row count.
    m_file->setText(text("Label1_Caption") + QLatin1Char(' ') + path + QStringLiteral("   ") + text("ROWS").arg(rows));
}

void UsersIoWindow::showImport(bool shown)
{
    m_importPart->setVisible(shown);
    if (shown) {
        // Any minimum size is cleared before the resize to 600 by 440.
        setMinimumSize(0, 0);
        resize(kWidth, kFullHeight);
    } else {
        // Once hidden, the pages go back to Users so that the next read is shown first.
        m_pages->setCurrentIndex(0);
        // The low height is the layout's own need or 100 pixels, whichever is more.
        resize(kWidth, qMax(kLowHeight, minimumSizeHint().height()));
    }
}

void UsersIoWindow::clearUsers() { m_users->clear(); }

void UsersIoWindow::addUser(const QStringList &cells, bool profileUnknown, int profileColumn)
{
    auto *item = new QTreeWidgetItem(m_users, cells);
    item->setIcon(0, Icons::icon(QStringLiteral("user")));
    if (profileUnknown) {
        // profileColumn is used only when profileUnknown is true.
        item->setIcon(profileColumn, Icons::icon(QStringLiteral("unavailable")));
        item->setForeground(profileColumn, QColor(Qt::red));
    }
}

void UsersIoWindow::showReportPage() { m_pages->setCurrentIndex(1); }

void UsersIoWindow::clearReport()
{
    m_report->clear();
    m_status->clear();
}

void UsersIoWindow::addReportLine(const UsersExchange::ReportLine &line)
{
    auto *item = new QTreeWidgetItem(m_report, {line.number, line.name, line.code, UsersExchange::resultText(line.result)});
    // Each result gets its own icon in the result column; a warning is shown in brown and a user
    // left out in red.
    switch (line.result) {
    case UsersExchange::Result::Ok: item->setIcon(3, Icons::icon(QStringLiteral("ok"))); break;
    case UsersExchange::Result::ProfileUnknown:
        item->setIcon(3, Icons::icon(QStringLiteral("unavailable")));
        item->setForeground(3, QColor(0xb0, 0x60, 0x00));
        break;
    case UsersExchange::Result::NotImported:
        item->setIcon(3, Icons::icon(QStringLiteral("failure")));
        item->setForeground(3, QColor(Qt::red));
        break;
    }
}

void UsersIoWindow::setStatus(const QString &text) { m_status->setText(text); }

QString UsersIoWindow::statusOf(const UsersExchange::ReportLine &line, bool numberLabel)
{
    // E.g. number "00042", name "ANN", code "1234560000" with numberLabel gives "Number=00042
    // Name=ANN  Code=1234560000".
    return (numberLabel ? QStringLiteral("Number=") : QString()) + line.number + QStringLiteral("  Name=") + line.name
           + QStringLiteral("  Code=") + line.code;
}

UsersExchange::Block UsersIoWindow::blockOf(const QString &workFolder, const QString &installation, const QString &block)
{
    // The folder as given and the prefix that TableFamilies makes from installation and block.
    return {workFolder, TableFamilies::blockPrefix(installation, block)};
}

QString UsersIoWindow::exportWith(const QString &filter, const std::function<QString(const QString &)> &nameOf,
                                  const std::function<void(const QString &)> &write)
{
    int users = 0;
    // An unreadable table and an empty one both end export before the save dialog; only the
    // unreadable one shows a message.
    if (!succeeded(ExchangeWork::attempt([&] { users = UsersExchange::userCount(m_block); })) || users == 0)
        return QString();
    // The '&' that marks the button's shortcut is removed before the caption is used as the dialog
    // title.
    const QString chosen = Dialogs::instance().saveFile(text("B_EXPORT_Caption").remove(QLatin1Char('&')), m_workFolder, filter);
    if (chosen.isEmpty())
        return QString();
    // nameOf may change the name, e.g. to the spreadsheet name written.
    const QString file = nameOf(chosen);
    // The file only when writing succeeded; a cancelled dialog and every failure both give empty.
    return succeeded(ExchangeWork::attempt([&] { write(file); })) ? file : QString();
}

QString UsersIoWindow::chooseImport(const QString &filter)
{
    return Dialogs::instance().openFile(text("B_IMPORT_Caption").remove(QLatin1Char('&')), m_workFolder, filter);
}

bool UsersIoWindow::succeeded(const QString &failure)
{
    if (failure.isEmpty())
        return true;
    // The failure is put on the status line as well as in the warning, so it stays in sight after
    // the message closes.
    setStatus(failure);
    Dialogs::instance().warning(failure);
    return false;
}
