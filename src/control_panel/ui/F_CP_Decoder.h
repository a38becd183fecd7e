#pragma once

#include "control_panel/PanelDecoderBus.h"
#include "control_panel/ui/PanelWindow.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <array>

class QLabel;
class TF_CP_DECBUS_SEL;

// The drawing of the decoder bus: the central unit and its four devices;
// the path to the device under test is drawn in blue, three pixels wide.
class DecoderBusDrawing : public QWidget {
    Q_OBJECT
public:
    explicit DecoderBusDrawing(QWidget *parent = nullptr);
    void setActive(int device); // -1: none
    int active() const { return m_active; }
    QSize sizeHint() const override { return {260, 140}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_active = -1;
};

// "Decoder bus" (`TF_CP_Decod_Bus`): the four reference devices of the
// selected unit, read ("Get values from CU"), tested one by one ("Test
// values"), saved ("Save values (CU)") and chosen from the catalogue
// ("Choose/Change values").
class TF_CP_Decod_Bus : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_Decod_Bus(QWidget *parent = nullptr);
    void getClick();
    void testClick();
    void saveClick();
    void changeClick();

    QString deviceText(int i) const;
    void setDeviceText(int i, const QString &text);
    // The picture beside device i after a test: 1 answered, 0 not, -1 hidden.
    int outcome(int i) const { return m_outcome[size_t(i)]; }
    // The selection window "Choose/Change values" opens (created once).
    TF_CP_DECBUS_SEL *selection();

protected:
    void resetControls() override;

private:
    void hidePictures();
    PanelDecoderBus::Devices devices() const;

    DecoderBusDrawing *m_drawing;
    TF_CP_DECBUS_SEL *m_select = nullptr;
    std::array<QLabel *, 4> m_labels{};
    std::array<QLabel *, 4> m_pictures{};
    std::array<int, 4> m_outcome{-1, -1, -1, -1};
};

// The catalogue tree of every device code; a leaf can be dragged onto a
// device field.
class DecoderCatalogueTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr const char *kMime = "application/x-veltrona-decoder-device";
    explicit DecoderCatalogueTree(QWidget *parent = nullptr);
    // Builds the whole catalogue (once); the number of nodes.
    int build();
    bool built() const { return m_built; }
    // The text a node gives when dropped: empty for a node with children.
    static QString dropText(const QTreeWidgetItem *item);
    // What a drag of `item` carries (nothing a field takes for a node with
    // children).
    QMimeData *dragData(QTreeWidgetItem *item) const { return mimeData({item}); }

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override { return {QLatin1String(kMime)}; }

private:
    bool m_built = false;
};

// A device field: takes the text of a catalogue leaf dropped on it.
class DecoderDeviceField : public QLineEdit {
    Q_OBJECT
public:
    explicit DecoderDeviceField(QWidget *parent = nullptr);
    // What a drop of `mime` does: true when it held a leaf's text.
    bool takeDrop(const QMimeData *mime);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// "Code selection" (`TF_CP_DECBUS_SEL`): the catalogue and the four fields
// "Device A :" to "Device D :" with a clear button each.
class TF_CP_DECBUS_SEL : public QDialog {
    Q_OBJECT
public:
    explicit TF_CP_DECBUS_SEL(QWidget *parent = nullptr);
    void setTexts(const std::array<QString, 4> &texts, const QString &installation);
    std::array<QString, 4> texts() const;
    DecoderCatalogueTree *catalogue() const { return m_tree; }
    DecoderDeviceField *field(int i) const { return m_fields[size_t(i)]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DecoderCatalogueTree *m_tree;
    QLabel *m_installation;
    std::array<DecoderDeviceField *, 4> m_fields{};
};
