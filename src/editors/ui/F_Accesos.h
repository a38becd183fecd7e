#pragma once

#include "editors/ui/EditorWindow.h"

#include <QStringList>

#include <optional>

class AccessRules;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;

// The access point editor ("Access"): the block's `_Access` rows on four
// pages, General, Options (door lock and door alarm relays with their
// status lines), Access Control and Settings (the test of the zones and
// lifts an access point belongs to). The block type decides which access
// types are offered and which pages are shown. Closing refreshes the zone
// membership and the lifts (AccessRules) and offers to update the central
// unit with the access points.
class TF_Accesos : public EditorWindow {
    Q_OBJECT
public:
    enum class Mode { Main, Modal, ReadOnly };

    TF_Accesos(ProgramState &state, const QString &installation, const QString &block, Mode mode = Mode::Main,
               QWidget *parent = nullptr);

    // Opens the table, on access point `number` when given; false with the
    // engine's text shown when the table cannot be opened.
    bool start(std::optional<int> number = std::nullopt);

    // The read-only editor the user information shows: every page disabled,
    // the Access Control page in front, access point `number` shown.
    // Frees itself when closed; nullptr when the table cannot be opened.
    static TF_Accesos *openReadOnly(ProgramState &state, const QString &installation, const QString &block, int number,
                                    QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    AccessRules *accessRules() const;
    QTabWidget *pages() const { return m_pages; }
    // The four status lines of the door lock (0) or door alarm (1) relay.
    QStringList relayLines(int relay) const;
    // Runs the test view for the current access point or all of them and
    // returns its lines.
    QStringList runTest(bool all);

protected:
    void fieldLeft(const QString &field) override;

private:
    QWidget *buildGeneral();
    QWidget *buildOptions();
    QWidget *buildControl();
    QWidget *buildSettings();
    void shapeForBlockType();
    void fillTimetables();
    void refreshView();
    void showRelayStatus();
    void openLink(int link);

    Mode m_mode;
    QTabWidget *m_pages = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_number = nullptr;
    QComboBox *m_numberList = nullptr;
    QComboBox *m_typeList = nullptr;
    QComboBox *m_lockKind = nullptr;
    QLabel *m_readerLabel = nullptr;
    QLineEdit *m_reader = nullptr;
    QLabel *m_picture = nullptr;
    QComboBox *m_timetable = nullptr;
    QLabel *m_relayLines[2][4] = {};
    QLabel *m_relayPicture[2] = {};
    QRadioButton *m_selected = nullptr;
    QListWidget *m_testList = nullptr;
};

// The access point editor opened from the zone editor: the same pages with
// "OK" and "Cancel". It leaves the zone membership to the zone editor, and
// its update prompt sends the zones and the access points (modally), or
// says that incidence registering holds the link.
class TF_Accesos_MOD : public TF_Accesos {
    Q_OBJECT
public:
    TF_Accesos_MOD(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Shows the editor modally; 1 when closed with "OK", 0 with "Cancel".
    static int run(ProgramState &state, const QString &installation, const QString &block,
                   std::optional<int> number = std::nullopt, QWidget *parent = nullptr);

protected:
    void closeRules() override;
};
