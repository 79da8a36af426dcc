/*
 * Shows the about dialog. The constructor creates the labels, picture and OK button at a fixed
 * starting size and geometry. BuildAboutDialog then lays all of them out again from the core's
 * AboutDialog model: caption, client size, picture, button bounds and the four texts. The widgets
 * are children of the dialog, so Qt deletes them with it.
 */
#include "app/qt/AboutForm.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstring>

#include "app/core/Accessibility.h"
#include "app/core/Texts.h"

namespace vistello::app {
namespace {

// Passes the length explicitly, so the string needs no terminating null.
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height())); }

// Each label is centred horizontally, aligned to its top, and owned by the parent.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& bounds) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setGeometry(bounds);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  // The starting look, which every layout then changes.
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QString::fromUtf8(Tr(TextId::AboutCaption).data(), static_cast<qsizetype>(Tr(TextId::AboutCaption).size())));
  setFixedSize(389, 181);
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(12);
  setFont(font);
  ClockNameLabel = MakeLabel(this, "ClockNameLabel", QRect(136, 29, 137, 17));
  AboutVersLabel = MakeLabel(this, "AboutVersLabel", QRect(138, 52, 137, 17));
  Copyright1Label = MakeLabel(this, "Copyright1Label", QRect(14, 88, 287, 17));
  Copyright2Label = MakeLabel(this, "Copyright2Label", QRect(14, 112, 292, 17));
  aboutImage = new QLabel(this);
  aboutImage->setObjectName(QStringLiteral("aboutImage"));
  aboutImage->setAccessibleName(QString::fromUtf8(std::string(Tr(TextId::AboutPictureName)).c_str()));
  aboutImage->setGeometry(23, 13, 16, 16);
  okBtn = new QPushButton(QString::fromUtf8(Tr(TextId::OkButton).data(), static_cast<qsizetype>(Tr(TextId::OkButton).size())), this);
  okBtn->setObjectName(QStringLiteral("okBtn"));
  okBtn->setGeometry(248, 138, 75, 25);
  // As the default button, the OK button takes Enter, which accepts the dialog.
  okBtn->setDefault(true);
  okBtn->setFocus();
  connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TAboutForm::BuildAboutDialog(const AboutDialog& layout) {
  setWindowTitle(FromUtf8(layout.caption));
  // Negative sizes from the model become 0.
  setFixedSize(std::max(layout.clientWidth, 0), std::max(layout.clientHeight, 0));
  if (const DirectBmp* picture = layout.picture) {
    // A picture that is not 32-bit stops the build with false, after the caption and size have
    // already changed.
    if (picture->BytesPerPixel() != 4) return false;
    // The picture's colour as it stands; its alpha is not used.
    QImage image(picture->Width(), picture->Height(), QImage::Format_RGB32);
    if (image.isNull()) return false;
    for (int y = 0; y < picture->Height(); ++y) {
      const std::uint8_t* row = picture->Row(y);
      // A missing row also returns false; rows are copied as width times 4 bytes each.
      if (!row) return false;
      std::memcpy(image.scanLine(y), row, static_cast<std::size_t>(picture->Width()) * 4);
    }
    aboutImage->setPixmap(QPixmap::fromImage(image));
    aboutImage->setGeometry(layout.pictureAt.x, layout.pictureAt.y, picture->Width(), picture->Height());
  }
  // The image label is hidden when the model has no picture.
  aboutImage->setVisible(layout.picture != nullptr);
  okBtn->setGeometry(ToQRect(layout.okBounds));
  // Pairs each label widget with its model entry, so one loop sets all four.
  const std::pair<QLabel*, const AboutDialog::Label*> labels[] = {
      {ClockNameLabel, &layout.name}, {AboutVersLabel, &layout.version},
      {Copyright1Label, &layout.notice1}, {Copyright2Label, &layout.notice2}};
  for (const auto& [label, model] : labels) {
    label->setGeometry(ToQRect(model->bounds));
    label->setText(FromUtf8(model->text));
  }
  return true;
}

}  // namespace vistello::app
