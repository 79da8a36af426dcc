// The about dialog, built anew from the core's layout for every command.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/core/WindowPort.h"

namespace vistello::app {

class TAboutForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* owner);
  // Lays the dialog out; false when it cannot be built.
  bool BuildAboutDialog(const AboutDialog& layout);

  QLabel* ClockNameLabel;
  QLabel* AboutVersLabel;
  QLabel* Copyright1Label;
  QLabel* Copyright2Label;
  QLabel* aboutImage;
  QPushButton* okBtn;
};

}  // namespace vistello::app
