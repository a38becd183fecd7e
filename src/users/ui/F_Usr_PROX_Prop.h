#pragma once

#include "users/BatchEnrolment.h"
#include "users/NewUser.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// What each card of a batch enrolment gets: the values of the list and the
// questions asked per card.
struct BatchSettings {
  BatchEnrolment::Values values;
  bool askName = true;
  bool askDoor = false;
  bool askFloor = false;
  QString profileText; // the description shown for the profile
  QString licenceText; // for the licence; empty none
};

// "Values" (`TF_Usr_PROX_Prop`): the batch values of a block – start value
// or "00000", whether the name is asked, the profile and lift licence given
// ("don't assign" or a value of the block), whether door and floor are
// asked.
class TF_Usr_PROX_Prop : public QDialog {
  Q_OBJECT
public:
  TF_Usr_PROX_Prop(const BatchSettings &current,
                   const QList<NewUser::Choice> &profiles,
                   const QList<NewUser::Choice> &licences, int proposedStart,
                   QWidget *parent = nullptr);

  // The values chosen (an empty start value is taken as 0).
  BatchSettings settings() const;

  // The caption of the system profile 127, the profile "don't assign" gives.
  static QString unassignedProfileText();

private:
  QRadioButton *m_numbered;
  QRadioButton *m_zero;
  QLineEdit *m_start;
  QRadioButton *m_nameYes;
  QRadioButton *m_profileNone;
  QRadioButton *m_profileValue;
  QComboBox *m_profile;
  QRadioButton *m_licenceNone;
  QRadioButton *m_licenceValue;
  QComboBox *m_licence;
  QRadioButton *m_doorYes;
  QRadioButton *m_floorYes;
};
