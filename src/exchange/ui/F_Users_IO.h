#pragma once

#include "exchange/UserFile.h"
#include "exchange/ui/UsersIoWindow.h"

// "Import/Export Users" through user files (".axu"): a copy of the block's
// users table written out, or a user file read and added to (or put in
// place of) the block's users.
class TF_Users_IO : public UsersIoWindow {
    Q_OBJECT
public:
    TF_Users_IO(const UsersExchange::Block &block, const QString &workFolder, QWidget *parent = nullptr);

    // Makes and shows the window for the block's users table.
    static TF_Users_IO *open(QWidget *parent, const QString &workFolder, const QString &installation,
                             const QString &block);

    void exportUsers() override;
    void readForImport() override;
    void confirm() override;

protected:
    void forgetRead() override { m_read = {}; }

private:
    UserFile::Content m_read;
};
