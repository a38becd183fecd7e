#pragma once

#include "exchange/UserSheet.h"
#include "exchange/ui/UsersIoWindow.h"

// "Import/Export Users" through spreadsheets: the block's users written as
// seven cells a row under a heading row, or a spreadsheet read and its rows
// added to (or put in place of) the block's users.
class TF_Users_IO_XLS : public UsersIoWindow {
    Q_OBJECT
public:
    TF_Users_IO_XLS(const UsersExchange::Block &block, const QString &workFolder, QWidget *parent = nullptr);

    static TF_Users_IO_XLS *open(QWidget *parent, const QString &workFolder, const QString &installation,
                                 const QString &block);

    void exportUsers() override;
    void readForImport() override;
    void confirm() override;

protected:
    void forgetRead() override { m_read = {}; }

private:
    UserSheet::Content m_read;
};
