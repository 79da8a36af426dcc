#include "app/qt/JournalForm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/core/Placement.h"
#include "app/core/Accessibility.h"
#include "app/core/Texts.h"

namespace vistello::app {
namespace {

QString FromLatin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TJournalForm::TJournalForm(QWidget* owner, std::function<void(bool)> activation, std::function<void()> closeRequested)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner),
      activation_(std::move(activation)),
      closeRequested_(std::move(closeRequested)) {
  setObjectName(QStringLiteral("JournalForm"));
  // The calculator keeps the keyboard when the journal opens, whatever the
  // window manager does with new windows.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QString::fromUtf8(Tr(TextId::JournalCaption).data(), static_cast<qsizetype>(Tr(TextId::JournalCaption).size())));
  setMinimumSize(kJournalWidth, kJournalHeight);
  resize(kJournalWidth, kJournalHeight);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("JournalMemo"));
  memo_->setAccessibleName(QString::fromUtf8(std::string(Tr(TextId::JournalTextName)).c_str()));
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  memo_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("Monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  memo_->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
}

void TJournalForm::SetLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += FromLatin1(line);
  }
  memo_->setPlainText(text);
}

void TJournalForm::AddLine(std::string_view line) {
  QScrollBar* bar = memo_->verticalScrollBar();
  const int before = bar->value();
  memo_->appendPlainText(FromLatin1(line));
  // One line down from where the view stood, not a jump to the end.
  bar->setValue(before + bar->singleStep());
  update();
}

void TJournalForm::Clear() { memo_->clear(); }

void TJournalForm::ShowAt(QPoint place) {
  move(place);
  show();
}

void TJournalForm::closeEvent(QCloseEvent* e) {
  // The window goes the way the menu command takes it, so that its check
  // mark stays true; not from inside its own event.
  e->ignore();
  if (closeRequested_ && owner_) QMetaObject::invokeMethod(owner_.data(), closeRequested_, Qt::QueuedConnection);
}

bool TJournalForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && activation_) activation_(true);
  if (e->type() == QEvent::WindowDeactivate && activation_) activation_(false);
  return QWidget::event(e);
}

}  // namespace vistello::app
