#pragma once

#include "control_panel/PanelCodes.h"
#include "control_panel/PanelHeldConnection.h"
#include "control_panel/PanelMessage.h"
#include "control_panel/ui/PanelWindow.h"

#include <memory>

class QPushButton;
class QTableWidget;

// A control panel window that reads a small part of a unit's memory into a
// grid and writes it back: "Connect" (`B_CONECT`) reads the selected unit
// (and holds the connection until "Disconnect", `B_DISC`) or every unit of
// the tree with one typed code; send (`B_ENVIO`) writes each row back. Rows
// cannot be inserted by the user; the rows are kept in the installation's
// table, emptied on every connect and disconnect.
class TF_CP_GridWindow : public TF_CP_Window {
    Q_OBJECT
public:
    void connectClick();
    void disconnectClick();
    void sendClick();
    bool connected() const { return m_connected; }
    QTableWidget *grid() const { return m_grid; }

public slots:
    void reject() override;

protected:
    TF_CP_GridWindow(const QString &objectName, const QString &title, const QString &tableSuffix, const QStringList &fields,
                     const QStringList &titles, QWidget *parent);
    void resetControls() override;

    // The row's cells after BLOQUE, as read from the unit the link is on.
    virtual QStringList rowFromUnit(CuCommands &c) = 0;
    // "Selected block": open and check the held connection; false (the
    // connection released) when the unit gives no row.
    virtual bool connectSelected(PanelHeldConnection &held, const PanelTarget &target) = 0;
    // "All": the work that reads one unit with the typed code (its row
    // through rowFromUnit()).
    virtual PanelFrame::Work readAll(const QString &code) = 0;
    // The cells of a row checked before any send; empty when valid.
    virtual QString cellsError(const QStringList &cells) const = 0;
    // Sends a row on a connected unit.
    virtual bool sendRow(CuCommands &c, const QStringList &cells, PanelResult &r) = 0;
    // Logs in with the typed code for an "All" send; false with the reason.
    virtual bool loginForSend(CuCommands &c, const QString &code, PanelResult &r) = 0;
    // Filters a key typed in a cell of `column` (1..): the text to insert
    // (upper-cased for codes), or no value when the key ends the edit.
    virtual std::optional<QString> keyText(int column, const QString &typed) const = 0;
    virtual int cellLength(int column) const = 0;

    void addRow(const PanelTarget &target, const QStringList &cells);
    std::unique_ptr<PanelHeldConnection> makeHeld();

private:
    void setConnected(bool on);
    void storeRows();
    void emptyTable();
    QList<QStringList> rows() const;

    QString m_tableSuffix;
    QStringList m_fields;
    QTableWidget *m_grid;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    QPushButton *m_send;
    std::unique_ptr<PanelHeldConnection> m_held;
    QString m_typedCode;
    bool m_connected = false;
};

// "Codes": the four access codes and the number of digits of the units.
class TF_CP_CODES : public TF_CP_GridWindow {
    Q_OBJECT
public:
    explicit TF_CP_CODES(QWidget *parent = nullptr);

protected:
    QStringList rowFromUnit(CuCommands &c) override;
    bool connectSelected(PanelHeldConnection &held, const PanelTarget &target) override;
    PanelFrame::Work readAll(const QString &code) override;
    QString cellsError(const QStringList &cells) const override;
    bool sendRow(CuCommands &c, const QStringList &cells, PanelResult &r) override;
    bool loginForSend(CuCommands &c, const QString &code, PanelResult &r) override;
    std::optional<QString> keyText(int column, const QString &typed) const override;
    int cellLength(int column) const override { return column == 5 ? 1 : PanelCodes::kCodeLength; }
};

// "Message": the two-line message of the displays.
class TF_CP_MESS : public TF_CP_GridWindow {
    Q_OBJECT
public:
    explicit TF_CP_MESS(QWidget *parent = nullptr);

protected:
    QStringList rowFromUnit(CuCommands &c) override;
    bool connectSelected(PanelHeldConnection &held, const PanelTarget &target) override;
    PanelFrame::Work readAll(const QString &code) override;
    QString cellsError(const QStringList &cells) const override;
    bool sendRow(CuCommands &c, const QStringList &cells, PanelResult &r) override;
    bool loginForSend(CuCommands &c, const QString &code, PanelResult &r) override;
    std::optional<QString> keyText(int column, const QString &typed) const override;
    int cellLength(int) const override { return PanelMessage::kLineLength; }
};
