#pragma once

#include "users/BatchEnrolment.h"
#include "users/ui/F_Usr_PROX_Prop.h"
#include "users/ui/UserWindowParts.h"

#include <QWidget>

class EnrolmentPort;
class Link;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The batch enrolment page of the User Management window: a block chosen
// beside the list `Lista_INS_PROX`; "Start" collects one row per card read
// from the enrolment reader with the batch values ("Values"), "Stop" ends
// the reading, "Delete" drops a row, "Confirm" inserts every row into the
// block's users table at once.
class BatchEnrolmentPage : public QWidget {
  Q_OBJECT
public:
  // `link`: null takes the program's link.
  BatchEnrolmentPage(const UserWindowContext &context, QWidget *parent = nullptr,
                     Link *link = nullptr);
  ~BatchEnrolmentPage() override;

  bool chooseBlock(const QString &block);
  QString block() const;

  // "Start": reads cards (the event loop running) until "Stop".
  void start();
  // "Stop".
  void stop();
  bool reading() const { return m_port != nullptr; }
  // "Values": the batch values window for the chosen block.
  void editValues();
  void setSettings(const BatchSettings &settings);
  const BatchSettings &settings() const { return m_settings; }
  // "Delete": the selected row.
  void deleteSelected();
  // "Confirm": true when every row was inserted.
  bool confirm();

  const BatchEnrolment &batch() const { return m_batch; }
  QTreeWidget *list() const { return m_list; }

private:
  void addCard(const QString &card);
  void setReadingButtons(bool reading);
  bool needBlock();
  QString prefix() const;
  Link *link() const;

  UserWindowContext m_context;
  Link *m_link;
  BatchEnrolment m_batch;
  BatchSettings m_settings;
  bool m_settingsChosen = false;
  EnrolmentPort *m_port = nullptr;
  bool m_stop = false;

  QListWidget *m_blocks;
  QTreeWidget *m_list;
  QPushButton *m_start;
  QPushButton *m_stopButton;
  QPushButton *m_values;
  QPushButton *m_delete;
  QPushButton *m_confirm;
};
